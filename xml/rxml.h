// xml: the element tree with its reader and writer, used by both programs.
//
// The element tree of the program's two XML documents (Uninstall.dat and Tavlo.dat): an
// element has a name, an optional text and an ordered list of child elements, no attributes.
// Names and texts are single-byte (code page 1252) and compared for equality without regard
// to the case of the ASCII letters only; bytes 128 to 255 must match exactly.
//
// When memory runs out nothing aborts: a text that cannot be copied is left absent and an
// element that cannot be built is not added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "xml/list.h"

// A private heap copy of s, terminator included; null when s is null or memory ran out.
std::unique_ptr<char[]> DupString(const char* s);

class Rxml : public Node<Rxml> {
 public:
  // Room for the longest name, 63 characters, and its terminator.
  static constexpr size_t NameSize = 64;

  // A longer name is cut to its first 63 characters.
  explicit Rxml(const char* name);

  // Appends child as the last child and takes ownership of it. Returns child (null, and
  // nothing added, when child is null).
  Rxml* AddChild(std::unique_ptr<Rxml> child);

  // Replaces the text with a copy of s; null removes the text, "" gives an empty text.
  void SetText(const char* s);
  // The element keeps ownership; null when there is no text.
  const char* GetText() const { return text.get(); }

  // Appends a child childName with the text s unless a child of that name already has an
  // equal text. No text equals only no text: a null s is added once, like any other text,
  // so that merging a tree into another never multiplies its children without text.
  // Returns true when a child was appended.
  bool AddUnique(const char* childName, const char* s);
  // Whether a child childName has a text equal to s, by the same rule.
  bool HasChild(const char* childName, const char* s) const;

  // Replaces every child childName by one new last child whose text is value in decimal.
  void SetInt(const char* childName, int32_t value);

  // Destroys every child childName with its subtree; the others keep their order. A search
  // resting on a removed child ends (FindNext and FindPrev then return null).
  // childName must not point into one of the children.
  void RemoveAll(const char* childName);

  // A search by name over the children: FindFirst (or FindLast) and then FindNext (or
  // FindPrev) until null. The position lives in this element, so a second search on it
  // restarts the first. Do not destroy the child a search rests on, nor one it will reach.
  Rxml* FindFirst(const char* childName);
  Rxml* FindNext();
  Rxml* FindLast(const char* childName);
  Rxml* FindPrev();

  // Reads the document at path and appends the content of its element named like this one
  // to this element (see xml/readxml.h). A file that cannot be read adds nothing. Returns
  // whether the document was taken in whole (for an element empty before): false when the
  // file holds what the reader leaves out, such as another root, a document type, a comment
  // or binary bytes, or what the writer would lay out otherwise, or when it is there but
  // cannot be read. No file, or an empty one, is taken in whole.
  bool Load(const char* path);

  // Whether Save would write this document: exactly, but for CR LF read as LF and the case
  // of ASCII letters.
  bool WritesAs(const char* document, size_t length) const;
  // Writes this element as a whole document to path, CR LF line ends, replacing the file.
  // False when the file could not be created or not written whole (it may then be left
  // incomplete).
  bool Save(const char* path) const;

  char name[NameSize];
  List<Rxml> children;

 private:
  std::unique_ptr<char[]> text;
  Rxml* cursor = nullptr;
};

// A new element, or null when memory ran out.
std::unique_ptr<Rxml> NewRxml(const char* name);
