// bench_floor [<dir>]: the floor an install is measured against. Inflates the resource of
// every catalogue row with a payload into <dir>\<name>, in pieces of the install's size,
// with nothing else around it (no progress window, no log, no registry), and prints
// "floor_ms <time>" measured around that work. Without <dir> it does nothing at all, for
// the cost of starting and ending a process.
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/stdio_file.h"
#include "setup/catalogue.h"
#include "setup/inflate_stream.h"
#include "setup/payload.h"

namespace {

bool InflateRow(const std::string& dir, const FileEntry& row) {
  std::string path = dir + "\\" + row.name;
  size_t folder = path.rfind('\\');
  CreateDirectoryA(path.substr(0, folder).c_str(), nullptr);
  StdioFile file(path.c_str(), "wb");
  InflateStream inflater;
  if (file.get() == nullptr || !inflater.ok()) return false;
  z_stream& z = inflater.stream;
  z.next_in = const_cast<Bytef*>(FindPayload(row));
  z.avail_in = static_cast<uInt>(row.compressedSize);
  unsigned char piece[1024];
  int status;
  do {
    z.next_out = piece;
    z.avail_out = sizeof piece;
    status = inflate(&z, Z_NO_FLUSH);
    size_t produced = sizeof piece - z.avail_out;
    if (fwrite(piece, 1, produced, file.get()) != produced) return false;
  } while (status == Z_OK);
  return status == Z_STREAM_END;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 0;
  const std::string dir = argv[1];
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  CreateDirectoryA(dir.c_str(), nullptr);
  for (int i = 0; i < FileTableCount; ++i) {
    if (!(FileTable[i].flags & FlagsWithPayload)) continue;
    if (!InflateRow(dir, FileTable[i])) {
      fprintf(stderr, "bench_floor: cannot inflate %s\n", FileTable[i].name);
      return 1;
    }
  }
  QueryPerformanceCounter(&end);
  printf("floor_ms %.1f\n", double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart));
  return 0;
}
