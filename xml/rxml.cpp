/*
 * Builds elements and texts without throwing when memory runs out, appends children, adds a child
 * only when no child has the same name and text, and searches the children by name. All four
 * searches walk the list through Seek, forward or backward. The position is kept in cursor:
 * FindNext and FindPrev resume from it, and RemoveAll clears it when it destroys the child it
 * rests on.
 */
#include "xml/rxml.h"

#include <cstring>
#include <new>

#include "common/text.h"

namespace {

using Step = Rxml* (*)(Rxml*);

// Walks from `from` (inclusive) with step until a child named childName, or null.
Rxml* Seek(Rxml* from, const char* childName, Step step) {
  while (from != nullptr && !EqualsNoCase(from->name, childName)) from = step(from);
  return from;
}

}  // namespace

std::unique_ptr<char[]> DupString(const char* s) {
  if (s == nullptr) return nullptr;
  size_t size = strlen(s) + 1;
  // With nothrow, a failed allocation yields null, which is passed on to the caller instead of an
  // exception.
  std::unique_ptr<char[]> copy(new (std::nothrow) char[size]);
  if (copy != nullptr) memcpy(copy.get(), s, size);
  return copy;
}

std::unique_ptr<Rxml> NewRxml(const char* name) {
  return std::unique_ptr<Rxml>(new (std::nothrow) Rxml(name));
}

Rxml::Rxml(const char* name) { CopyText(this->name, name); }

Rxml* Rxml::AddChild(std::unique_ptr<Rxml> child) {
  if (child == nullptr) return nullptr;
  Rxml* added = child.release();
  children.Insert(added, children.Last());
  return added;
}

void Rxml::SetText(const char* s) { text = DupString(s); }

bool Rxml::HasChild(const char* childName, const char* s) const {
  for (Rxml* child = children.First(); child != nullptr; child = List<Rxml>::Next(child)) {
    const char* text = child->text.get();
    // Null matches only null, so a null s never equals an empty text "".
    bool equalText = (s == nullptr || text == nullptr) ? s == text : EqualsNoCase(text, s);
    if (equalText && EqualsNoCase(child->name, childName)) return true;
  }
  return false;
}

bool Rxml::AddUnique(const char* childName, const char* s) {
  if (HasChild(childName, s)) return false;
  Rxml* added = AddChild(NewRxml(childName));
  if (added == nullptr) return false;
  added->SetText(s);
  return true;
}

void Rxml::SetInt(const char* childName, int32_t value) {
  char digits[12];  // "-2147483648" and the terminator
  FormatText(digits, sizeof digits, "%d", static_cast<int>(value));
  // Removing first leaves the new child as the only one of that name.
  RemoveAll(childName);
  if (Rxml* added = AddChild(NewRxml(childName))) added->SetText(digits);
}

void Rxml::RemoveAll(const char* childName) {
  Rxml* child = children.First();
  while (child != nullptr) {
    // Taken before the delete, since deleting unlinks child and its links are then gone.
    Rxml* following = List<Rxml>::Next(child);
    if (EqualsNoCase(child->name, childName)) {
      if (child == cursor) cursor = nullptr;
      delete child;  // unlinks itself
    }
    child = following;
  }
}

Rxml* Rxml::FindFirst(const char* childName) {
  return cursor = Seek(children.First(), childName, List<Rxml>::Next);
}

Rxml* Rxml::FindNext() {
  if (cursor == nullptr) return nullptr;
  // Continues with the name of the child the search rests on, which matches the searched name up
  // to ASCII case.
  return cursor = Seek(List<Rxml>::Next(cursor), cursor->name, List<Rxml>::Next);
}

Rxml* Rxml::FindLast(const char* childName) {
  return cursor = Seek(children.Last(), childName, List<Rxml>::Prev);
}

Rxml* Rxml::FindPrev() {
  if (cursor == nullptr) return nullptr;
  return cursor = Seek(List<Rxml>::Prev(cursor), cursor->name, List<Rxml>::Prev);
}
