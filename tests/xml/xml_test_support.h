// Helpers shared by the tests of the element tree, the reader and the writer.
#pragma once

#include <string>
#include <string_view>

#include "xml/rxml.h"

// A tree in one line: the name, then the children in brackets, then the text in quotes. No
// text shows nothing, an empty text shows "", so the two stay apart. Control characters show
// as {LF}, {CR}, {HT} or {xx} in hex. Example: UNINSTALL[APPNAME"Tavlo",FILE"C:\X"]
std::string Dump(const Rxml& element);

// A file name in the test's temporary folder, unique to the running test; the file is removed
// when the object goes.
class TempFile {
 public:
  explicit TempFile(const char* stem);
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();
  const char* Path() const { return path.c_str(); }

 private:
  std::string path;
};

// Whole files in binary, so that the tests see every CR.
std::string ReadBytes(const char* path);
void WriteBytes(const char* path, std::string_view bytes);
