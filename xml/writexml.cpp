#include <cstdio>

#include "common/stdio_file.h"
#include "xml/rxml.h"

namespace {

// The documents have always had CR LF line ends (Windows text mode), and the separate
// uninstaller reads them so. Written explicitly in binary mode, they are the same bytes on
// every platform.
constexpr char LineEnd[] = "\r\n";
constexpr char Declaration[] = "<?xml version=\"1.0\"?>";
constexpr char Indent[] = "  ";

// Names and texts are written byte for byte: never used as a format, nothing escaped.
void Put(FILE* file, const char* s) { fputs(s, file); }

void PutIndent(FILE* file, int depth) {
  for (int level = 0; level < depth; ++level) Put(file, Indent);
}

// One line for an element without children; otherwise the opening tag on a line of its own,
// the children below it, and the text right before the closing tag on the last line.
void WriteElement(const Rxml& element, FILE* file, int depth) {
  PutIndent(file, depth);
  Put(file, "<");
  Put(file, element.name);
  Put(file, ">");
  if (Rxml* child = element.children.First()) {
    Put(file, LineEnd);
    for (; child != nullptr; child = List<Rxml>::Next(child)) WriteElement(*child, file, depth + 1);
    PutIndent(file, depth);
  }
  if (element.GetText() != nullptr) Put(file, element.GetText());
  Put(file, "</");
  Put(file, element.name);
  Put(file, ">");
  Put(file, LineEnd);
}

}  // namespace

void Rxml::Save(const char* path) const {
  StdioFile file(path, "wb");
  if (file.get() == nullptr) return;
  Put(file.get(), Declaration);
  Put(file.get(), LineEnd);
  WriteElement(*this, file.get(), 0);
}
