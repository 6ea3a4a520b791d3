// A zlib inflate stream for the zlib format, ended once.
#pragma once

#include <zlib.h>

class InflateStream {
 public:
  // All fields zero before initialisation: zlib's default memory functions are used.
  InflateStream() : ok_(inflateInit(&stream) == Z_OK) {}
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  ~InflateStream() {
    if (ok_) inflateEnd(&stream);
  }
  // False when the stream could not be initialised.
  bool ok() const { return ok_; }

  z_stream stream = {};

 private:
  bool ok_;
};
