#include "common/paths.h"

#include <cstring>

#include "common/text.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z'; }

// The next component at or after p, past any separators; length 0 at the end.
const char* NextComponent(const char* p, size_t& length) {
  while (IsSeparator(*p)) ++p;
  length = 0;
  while (p[length] != '\0' && !IsSeparator(p[length])) ++length;
  return p;
}

// Builds a path in out[size] one component at a time, in the canonical form.
class PathWriter {
 public:
  PathWriter(char* out, size_t size) : out_(out), size_(size) {
    if (size > 0) out[0] = '\0';
  }

  // Writes the start of the path as it is ("C:", or the "\\" before a server).
  bool Start(const char* text, size_t length) {
    if (length + 1 > size_) return false;
    memcpy(out_, text, length);
    length_ = length;
    out_[length_] = '\0';
    return true;
  }
  // What is written so far is the root: no ".." goes above it.
  void FixRoot() { root_ = length_; }
  size_t length() const { return length_; }

  // One component as written between separators: ".." takes the last one away, "." and a
  // name of dots and spaces alone are nothing, and trailing dots and spaces go.
  bool Add(const char* name, size_t length) {
    if (length == 2 && name[0] == '.' && name[1] == '.') {
      while (length_ > root_ && out_[length_ - 1] != '\\') --length_;
      if (length_ > root_) --length_;
      out_[length_] = '\0';
      return true;
    }
    while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) --length;
    if (length == 0) return true;
    bool separator = length_ > 0 && out_[length_ - 1] != '\\';
    if (length_ + separator + length + 1 > size_) return false;
    if (separator) out_[length_++] = '\\';
    memcpy(out_ + length_, name, length);
    length_ += length;
    out_[length_] = '\0';
    return true;
  }

  // Every component from p to the end.
  bool AddAll(const char* p) {
    for (;;) {
      size_t length;
      p = NextComponent(p, length);
      if (length == 0) return true;
      if (!Add(p, length)) return false;
      p += length;
    }
  }

 private:
  char* out_;
  size_t size_;
  size_t length_ = 0;
  size_t root_ = 0;
};

}  // namespace

bool CanonicalPathText(const char* path, char* out, size_t size) {
  PathWriter writer(out, size);
  if (IsAsciiLetter(path[0]) && path[1] == ':') {
    // "C:Tavlo" names a place in the drive's current folder.
    if (path[2] != '\0' && !IsSeparator(path[2])) return false;
    const char drive[2] = {AsciiUpper(path[0]), ':'};
    if (!writer.Start(drive, 2)) return false;
    path += 2;
  } else if (IsSeparator(path[0]) && IsSeparator(path[1])) {
    if (!writer.Start("\\\\", 2)) return false;
    path += 2;
    // The server and the share: both there, and neither taken away by a "..".
    for (int part = 0; part < 2; ++part) {
      size_t length;
      path = NextComponent(path, length);
      size_t before = writer.length();
      if (length == 2 && path[0] == '.' && path[1] == '.') return false;
      if (!writer.Add(path, length) || writer.length() == before) return false;
      path += length;
    }
  } else {
    return false;
  }
  writer.FixRoot();
  return writer.AddAll(path);
}

bool CanonicalRelativePath(const char* path, char* out, size_t size) {
  PathWriter writer(out, size);
  return writer.AddAll(path);
}

bool IsBelow(const char* path, const char* folder) {
  size_t length = strlen(folder);
  return length > 0 && StartsWithNoCase(path, folder) && path[length] == '\\' &&
         path[length + 1] != '\0';
}

bool IsForbiddenInName(unsigned char c) { return c < 32 || strchr("<>:\"/|?*", c) != nullptr; }

bool IsDeviceName(const char* name, size_t length) {
  // What the system compares with its devices: the name before its first dot, less the
  // spaces at the end of that ("nul .txt" and "NUL " are NUL), ASCII letters in any case.
  size_t stem = 0;
  while (stem < length && name[stem] != '.') ++stem;
  while (stem > 0 && name[stem - 1] == ' ') --stem;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices)
    if (strlen(device) == stem && StartsWithNoCase(name, device)) return true;
  if (stem != 4 || !(StartsWithNoCase(name, "COM") || StartsWithNoCase(name, "LPT")))
    return false;
  // The ports 1 to 9, and 1 to 3 written as superscripts (code page 1252: \xB9 \xB2 \xB3).
  unsigned char number = static_cast<unsigned char>(name[3]);
  return (number >= '1' && number <= '9') || number == 0xB9 || number == 0xB2 || number == 0xB3;
}

bool NamesDevice(const char* path) {
  for (;;) {
    size_t length;
    path = NextComponent(path, length);
    if (length == 0) return false;
    if (IsDeviceName(path, length)) return true;
    path += length;
  }
}
