// Owns one FILE*: the file is closed on every path out of the scope that opened it.
#pragma once

#include <cstdio>

class StdioFile {
 public:
  // Files are opened in binary mode ("rb", "wb"): the bytes written are the bytes meant,
  // on every platform (the XML documents write their CR LF themselves).
  StdioFile(const char* path, const char* mode) : file_(fopen(path, mode)) {}
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;
  ~StdioFile() { Close(); }

  // Opens again, closing what was open. False when the file could not be opened.
  bool Open(const char* path, const char* mode) {
    Close();
    file_ = fopen(path, mode);
    return file_ != nullptr;
  }

  // Null when the file could not be opened.
  FILE* get() const { return file_; }

  // Closes the file now. False when it was not open or when writing out what was still
  // buffered failed (a full disk shows here, not at the write).
  bool Close() {
    if (file_ == nullptr) return false;
    bool closed = fclose(file_) == 0;
    file_ = nullptr;
    return closed;
  }

 private:

  FILE* file_;
};
