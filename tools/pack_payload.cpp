// pack_payload [--zopfli] [--uninstaller-from <dir>] <product dir> <output dir>
// Compresses every catalogue file with a payload into <output dir>/streams/<id>.z and writes
// payload.rc (the "QFILE" resources) and file_table.inc (the compiled-in FileTable). The
// uninstaller's row takes its file from --uninstaller-from (by default the product dir):
// the uninstaller is always the one this build made, whatever the product folder holds.
// Fails, naming the row, when the catalogue or a file does not hold what the program
// relies on. Prints the payload's size, and with --zopfli zlib's for the same files.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/file_io.h"
#include "tools/payload_packer.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: pack_payload [--zopfli] [--uninstaller-from <dir>] <product dir> <output dir>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  PackRequest request;
  int arg = 1;
  for (; arg < argc && strncmp(argv[arg], "--", 2) == 0; ++arg) {
    if (strcmp(argv[arg], "--zopfli") == 0) {
      request.compressor = Compressor::Zopfli;
    } else if (strcmp(argv[arg], "--uninstaller-from") == 0 && arg + 1 < argc) {
      request.uninstallerDir = argv[++arg];
    } else {
      return Usage();
    }
  }
  if (argc - arg != 2) return Usage();
  request.productDir = argv[arg];
  request.outDir = argv[arg + 1];
  if (request.uninstallerDir.empty()) request.uninstallerDir = request.productDir;

  PayloadSizes sizes;
  std::string problem = PackPayload(CatalogueRows, CatalogueRowCount, request, sizes);
  if (!problem.empty()) {
    fprintf(stderr, "pack_payload: %s\n", problem.c_str());
    return 1;
  }
  // Kept beside the streams for the size report at the end of the build.
  char summary[160];
  if (request.compressor == Compressor::Zopfli) {
    snprintf(summary, sizeof summary, "payload: %zu bytes with zopfli, %zu with zlib -9 (%.2f %%)\n",
             sizes.packed, sizes.zlib, 100.0 * double(sizes.packed) / double(sizes.zlib));
  } else {
    snprintf(summary, sizeof summary, "payload: %zu bytes with zlib -9\n", sizes.packed);
  }
  fputs(summary, stdout);
  return WriteWholeText(request.outDir + "/summary.txt", summary) ? 0 : 1;
}
