// make_bench_payload <megabytes> <output dir>
// The payload of a bench build whose catalogue has one row, "Big.dat" of <megabytes> MB:
// streams/10000.z, payload.rc and file_table.inc, as pack_payload writes them for the
// product. The file repeats a pattern of four bytes: inflate still writes every byte, while
// the stream keeps near zlib's best ratio (about 1:1000), so that what grows with the file
// is the program's own memory and not the payload it carries.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/file_io.h"
#include "tools/payload_packer.h"

int main(int argc, char** argv) {
  if (argc != 3 || atoi(argv[1]) <= 0) {
    fprintf(stderr, "usage: make_bench_payload <megabytes> <output dir>\n");
    return 2;
  }
  const std::string outDir = argv[2];
  const CatalogueRow row = {"Big.dat", atoi(argv[1]) * 1024 * 1024, FlagInstall, nullptr};
  const unsigned char pattern[4] = {0x51, 0xC7, 0x0E, 0x9A};
  Bytes data(size_t(row.size));
  for (size_t i = 0; i < data.size(); ++i) data[i] = pattern[i % 4];
  PackedRow packed{&row, FirstPayloadId, 0, outDir + "/streams/10000.z"};
  Bytes stream = CompressPayload(data);
  packed.compressedSize = int32_t(stream.size());
  if (!MakeDirectories(outDir + "/streams") || !WriteWholeFile(packed.streamPath, stream) ||
      !WriteWholeText(outDir + "/file_table.inc", FileTableSource({packed})) ||
      !WriteWholeText(outDir + "/payload.rc", PayloadResourceScript({packed}))) {
    fprintf(stderr, "make_bench_payload: cannot write %s\n", outDir.c_str());
    return 1;
  }
  return 0;
}
