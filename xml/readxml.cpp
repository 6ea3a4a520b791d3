#include "xml/readxml.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "common/stdio_file.h"
#include "common/text.h"
#include "xml/rxml.h"

namespace {

constexpr char DeclarationStart[] = "<?xml";
constexpr size_t AccStep = 1024;

// The ASCII set only: bytes 128 to 255 are neither, whatever the C library's locale says.
bool IsWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool AtDeclaration(const char* at) {
  char head[sizeof DeclarationStart];
  CopyTextPrefix(head, at, sizeof DeclarationStart - 1);
  return EqualsNoCase(head, DeclarationStart);
}

// Room for length bytes and a terminator; null when memory ran out.
std::unique_ptr<char[]> NewBuffer(size_t length) {
  if (length == SIZE_MAX) return nullptr;
  return std::unique_ptr<char[]>(new (std::nothrow) char[length + 1]);
}

// The file's bytes in a buffer with room for a terminator; null when the file cannot be
// opened, sized, held in memory or read, and then absent tells whether there is no such
// file at all. A directory on Linux opens and reports LONG_MAX bytes: the allocation fails
// first.
std::unique_ptr<char[]> ReadWholeFile(const char* path, size_t& length, bool& absent) {
  StdioFile file(path, "rb");
  absent = file.get() == nullptr && errno == ENOENT;
  if (file.get() == nullptr || fseek(file.get(), 0, SEEK_END) != 0) return nullptr;
  long size = ftell(file.get());
  if (size < 0 || fseek(file.get(), 0, SEEK_SET) != 0) return nullptr;
  static_assert(LONG_MAX < SIZE_MAX, "a file size and its terminator fit a size_t");
  std::unique_ptr<char[]> bytes = NewBuffer(static_cast<size_t>(size));
  if (bytes == nullptr) return nullptr;
  // A file that shrank meanwhile gives fewer bytes: those are the document.
  length = fread(bytes.get(), 1, static_cast<size_t>(size), file.get());
  if (ferror(file.get())) return nullptr;
  return bytes;
}

// The documents are written with CR LF; each pair is read as LF, as Windows text mode reads
// it, on every platform. A lone CR stays. Returns the new length.
size_t FoldLineEnds(char* bytes, size_t length) {
  size_t kept = 0;
  for (size_t i = 0; i < length; ++i) {
    bool crBeforeLf = bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n';
    if (!crBeforeLf) bytes[kept++] = bytes[i];
  }
  return kept;
}

// The element that receives the content of a tag just opened at this depth, or null to
// skip it. The top level (matched still false) looks for the element named like the root
// and reads its content into the root itself.
Rxml* LevelTarget(Rxml* target, bool& matched, const char* tagName, int depth) {
  if (target == nullptr || depth >= Readxml::MaxDepth) return nullptr;
  if (matched) return target->AddChild(NewRxml(tagName));
  if (!EqualsNoCase(tagName, target->name)) return nullptr;
  matched = true;
  return target;
}

}  // namespace

Readxml::Readxml(const char* path) {
  size_t length = 0;
  bool absent = false;
  std::unique_ptr<char[]> bytes = ReadWholeFile(path, length, absent);
  unread = bytes == nullptr && !absent;
  Start(std::move(bytes), length);
}

Readxml::Readxml(const char* bytes, size_t length) {
  std::unique_ptr<char[]> copy = NewBuffer(length);
  if (copy != nullptr && length > 0) memcpy(copy.get(), bytes, length);
  Start(std::move(copy), length);
}

void Readxml::Start(std::unique_ptr<char[]> bytes, size_t length) {
  data = std::move(bytes);
  if (data == nullptr) {
    pos = "";  // an empty document
    return;
  }
  length = FoldLineEnds(data.get(), length);
  data[length] = '\0';
  pos = data.get();
  end = data.get() + length;
}

bool Readxml::TakenWhole(const Rxml& root) const {
  if (unread) return false;
  if (data == nullptr || end == data.get()) return true;  // no document, nothing to lose
  return root.WritesAs(data.get(), size_t(end - data.get()));
}

bool Rxml::Load(const char* path) {
  Readxml reader(path);
  reader.Parse(this, false);
  return reader.TakenWhole(*this);
}

void Readxml::Parse(Rxml* target, bool matched) { ParseLevel(target, matched, 0); }

// One element's content, up to and including its closing tag. The accumulator is shared by
// all levels and emptied at each level's start and closing tag, so an element's text is what
// stands after its last child.
void Readxml::ParseLevel(Rxml* target, bool matched, int depth) {
  EmptyAcc();
  bool skipWhitespace = true;
  char tagName[Rxml::NameSize];
  for (;;) {
    switch (ReadMarkup(tagName)) {
      case Markup::End:
        return;
      case Markup::Text:
        if (!skipWhitespace || !IsWhitespace(*pos)) {
          skipWhitespace = false;
          AppendChar(*pos);
        }
        ++pos;
        break;
      case Markup::Declaration:
        break;
      case Markup::Comment:
        skipWhitespace = true;
        break;
      case Markup::Closing:
        if (target != nullptr && accLen > 0) target->SetText(acc.get());
        EmptyAcc();
        return;
      case Markup::Opening:
        if (Rxml* inner = LevelTarget(target, matched, tagName, depth)) {
          ParseLevel(inner, matched, depth + 1);
        } else {
          SkipElement();
        }
        skipWhitespace = true;
        break;
    }
  }
}

// Steps over the content and closing tag of an element just opened, building nothing.
// Nesting is counted, not recursed into, so a skipped element of any depth costs no stack.
void Readxml::SkipElement() {
  char tagName[Rxml::NameSize];
  size_t open = 1;
  while (open > 0) {
    Markup markup = ReadMarkup(tagName);
    if (markup == Markup::End) break;
    if (markup == Markup::Text) ++pos;
    if (markup == Markup::Opening) ++open;
    if (markup == Markup::Closing) --open;
  }
  // Its closing tag empties the shared accumulator, as every closing tag does.
  EmptyAcc();
}

// Tells what stands at pos and steps over it, except a text character, which stays for the
// caller. The reader never steps past the terminating zero: a zero byte anywhere ends the
// document, also inside an unterminated comment, declaration or tag.
Readxml::Markup Readxml::ReadMarkup(char* tagName) {
  if (*pos == '\0') return Markup::End;
  if (*pos != '<') return Markup::Text;
  if (AtDeclaration(pos)) {
    SkipDeclaration();
    return Markup::Declaration;
  }
  if (strncmp(pos, "<!-", 3) == 0) {
    Advance(3);
    SkipPast("-->");
    return Markup::Comment;
  }
  if (pos[1] == '/') {
    Advance(2);
    SkipPast(">");
    return Markup::Closing;
  }
  ReadOpeningTag(tagName);
  return Markup::Opening;
}

// Up to 63 name characters, then one more character whatever it is: the ">" in a
// well-formed file, otherwise the start of what becomes the element's content.
void Readxml::ReadOpeningTag(char* tagName) {
  Advance(1);
  size_t length = 0;
  while (length < Rxml::NameSize - 1 && IsNameChar(*pos)) tagName[length++] = *pos++;
  tagName[length] = '\0';
  Advance(1);
}

// A "?>" inside a quoted value does not end the declaration; only the quote character
// that opened a quote closes it.
void Readxml::SkipDeclaration() {
  Advance(sizeof DeclarationStart - 1);
  char quote = '\0';
  for (; *pos != '\0'; ++pos) {
    if (quote != '\0') {
      if (*pos == quote) quote = '\0';
    } else if (*pos == '"' || *pos == '\'') {
      quote = *pos;
    } else if (pos[0] == '?' && pos[1] == '>') {
      break;
    }
  }
  Advance(2);
}

void Readxml::SkipPast(const char* end) {
  const char* found = strstr(pos, end);
  pos = found != nullptr ? found + strlen(end) : pos + strlen(pos);
}

void Readxml::Advance(size_t count) {
  for (; count > 0 && *pos != '\0'; --count) ++pos;
}

// Out of memory, the rest of the text is dropped and the reading goes on.
void Readxml::AppendChar(char c) {
  if (accLen + 1 >= accSize && !GrowAcc()) return;
  acc[accLen++] = c;
  acc[accLen] = '\0';
}

// Doubles the capacity (1024 bytes at first), so that a long text costs linear time.
bool Readxml::GrowAcc() {
  size_t size = accSize == 0 ? AccStep : accSize * 2;
  std::unique_ptr<char[]> grown(new (std::nothrow) char[size]);
  if (grown == nullptr) return false;
  if (acc != nullptr) memcpy(grown.get(), acc.get(), accLen + 1);
  acc = std::move(grown);
  accSize = size;
  return true;
}

void Readxml::EmptyAcc() {
  accLen = 0;
  if (acc != nullptr) acc[0] = '\0';
}
