// Any bytes go to the reader: it must not crash, leak or hang, and the tree it builds must
// hold what only the reader's rules can produce.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "xml/readxml.h"
#include "xml/rxml.h"

namespace {

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Names of name characters only; texts neither empty nor starting with whitespace nor
// holding a "<"; no deeper than the reader's bound.
void CheckBuilt(const Rxml& element, int depth) {
  if (depth > Readxml::MaxDepth) __builtin_trap();
  if (const char* text = element.GetText()) {
    if (*text == '\0' || IsWhitespace(*text) || strchr(text, '<') != nullptr) __builtin_trap();
  }
  for (Rxml* child = element.children.First(); child; child = List<Rxml>::Next(child)) {
    for (const char* c = child->name; *c != '\0'; ++c) {
      if (!IsNameChar(*c)) __builtin_trap();
    }
    CheckBuilt(*child, depth + 1);
  }
}

// Both ways the top level can run: looking for the root's element, and taking every
// element as a child.
void ReadInto(const char* name, bool matched, const char* bytes, size_t size) {
  Rxml root(name);
  Readxml reader(bytes, size);
  reader.Parse(&root, matched);
  if (strcmp(root.name, name) != 0) __builtin_trap();
  CheckBuilt(root, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  ReadInto("UNINSTALL", false, bytes, size);
  ReadInto("TAVLO", true, bytes, size);
  return 0;
}
