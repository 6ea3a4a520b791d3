#include <cstdio>

#include "common/stdio_file.h"
#include "common/text.h"
#include "xml/rxml.h"

namespace {

// The documents have always had CR LF line ends (Windows text mode), and the separate
// uninstaller reads them so. Written explicitly in binary mode, they are the same bytes on
// every platform.
constexpr char LineEnd[] = "\r\n";
constexpr char Declaration[] = "<?xml version=\"1.0\"?>";
constexpr char Indent[] = "  ";

// Names and texts are written byte for byte: never used as a format, nothing escaped. Out
// is the sink: a file, or a comparison with a document read before.
template <class Out>
void PutIndent(Out& out, int depth) {
  for (int level = 0; level < depth; ++level) out.Put(Indent);
}

// One line for an element without children; otherwise the opening tag on a line of its own,
// the children below it, and the text right before the closing tag on the last line.
template <class Out>
void WriteElement(const Rxml& element, Out& out, int depth) {
  PutIndent(out, depth);
  out.Put("<");
  out.Put(element.name);
  out.Put(">");
  if (Rxml* child = element.children.First()) {
    out.Put(LineEnd);
    for (; child != nullptr; child = List<Rxml>::Next(child)) WriteElement(*child, out, depth + 1);
    PutIndent(out, depth);
  }
  if (element.GetText() != nullptr) out.Put(element.GetText());
  out.Put("</");
  out.Put(element.name);
  out.Put(">");
  out.Put(LineEnd);
}

template <class Out>
void WriteDocument(const Rxml& root, Out& out) {
  out.Put(Declaration);
  out.Put(LineEnd);
  WriteElement(root, out, 0);
}

struct FileOut {
  FILE* file;
  void Put(const char* s) { fputs(s, file); }
};

// Compares what would be written with a document as the reader holds it: CR LF read as LF,
// and ASCII letters in either case, as names and texts are compared everywhere.
struct Comparison {
  const char* at;
  const char* end;
  bool same = true;
  void Put(const char* s) {
    for (; *s != '\0' && same; ++s) {
      if (s[0] == '\r' && s[1] == '\n') continue;
      same = at != end && AsciiUpper(*at) == AsciiUpper(*s);
      ++at;
    }
  }
};

}  // namespace

bool Rxml::Save(const char* path) const {
  StdioFile file(path, "wb");
  if (file.get() == nullptr) return false;
  FileOut out{file.get()};
  WriteDocument(*this, out);
  bool written = !ferror(file.get());
  return file.Close() && written;
}

bool Rxml::WritesAs(const char* document, size_t length) const {
  Comparison comparison{document, document + length};
  WriteDocument(*this, comparison);
  return comparison.same && comparison.at == comparison.end;
}
