// The reader of the program's XML documents. Uninstall.dat is shared with the separate
// uninstaller and merged across installations, so what is read from what input is a
// contract. The reader never rejects its input:
//
// - The whole document is held in memory; CR LF is read as LF (a lone CR stays). A zero
//   byte ends the document.
// - "<?xml ... ?>" (any case, anywhere) is skipped; "?>" inside quotes does not end it.
// - "<!-" starts a comment that ends after the next "-->". Text on both sides joins up.
// - "</" is a closing tag: it ends the current element whatever name it carries.
// - Any other "<" opens an element: a name of up to 63 ASCII letters and digits, then one
//   more character is stepped over (the ">" in a well-formed file). Attributes, "/>" and
//   "<!DOCTYPE" are therefore not understood: what follows the name becomes content.
// - An element's text is what stands after its last child, from its first non-whitespace
//   character up to the closing tag; content of whitespace only gives no text at all.
//   Nothing is decoded: "&amp;" stays five characters.
// - At the top level the first element named like the root (ASCII case ignored) fills the
//   root; elements before it are skipped with their content, elements after it become new
//   children of the root.
// - An element more than MaxDepth levels deep in the document (the root element is one
//   level deep) is skipped with its content, so that no file can exhaust the stack.
// - When memory runs out the reading goes on with less: an element that cannot be built is
//   skipped with its content, a text is cut where its buffer could not grow.
#pragma once

#include <cstddef>
#include <memory>

class Rxml;

class Readxml {
 public:
  // Far above the two levels of the program's documents, and small enough for any stack.
  static constexpr int MaxDepth = 256;

  // Reads the whole file. A file that cannot be opened, sized, read or held in memory is an
  // empty document.
  explicit Readxml(const char* path);
  // Reads a document held in memory (length bytes, not necessarily zero-terminated).
  Readxml(const char* bytes, size_t length);
  Readxml(const Readxml&) = delete;
  Readxml& operator=(const Readxml&) = delete;

  // Reads the document into target: when matched is false the top level looks for the
  // element named like target, when it is true every top-level element becomes a child of
  // target. A null target reads and discards. Read once per reader.
  void Parse(Rxml* target, bool matched);

  // After Parse into root, which was empty before: whether root holds the whole document,
  // that is writing root gives the document back (line ends aside). A file that exists but
  // could not be read is not taken whole; no file, or an empty one, is.
  bool TakenWhole(const Rxml& root) const;

 private:
  enum class Markup { End, Text, Declaration, Comment, Closing, Opening };

  void Start(std::unique_ptr<char[]> bytes, size_t length);
  void ParseLevel(Rxml* target, bool matched, int depth);
  void SkipElement();
  Markup ReadMarkup(char* tagName);
  void ReadOpeningTag(char* tagName);
  void SkipDeclaration();
  void SkipPast(const char* end);
  void Advance(size_t count);
  void AppendChar(char c);
  bool GrowAcc();
  void EmptyAcc();

  std::unique_ptr<char[]> data;  // the contents and a terminating zero
  const char* end = nullptr;      // the terminating zero
  const char* pos = nullptr;
  bool unread = false;            // a file that is there but could not be read
  std::unique_ptr<char[]> acc;  // text accumulator, shared by all levels
  size_t accSize = 0;
  size_t accLen = 0;
};
