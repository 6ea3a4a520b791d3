// pack_payload <product dir> <output dir>
// Compresses every catalogue file with a payload into <output dir>/streams/<id>.z and writes
// payload.rc (the "QFILE" resources) and file_table.inc (the compiled-in FileTable). Fails,
// naming the row, when the catalogue or a file does not hold what the program relies on.
#include <cstdio>
#include <string>

#include "tools/file_io.h"
#include "tools/payload_packer.h"

namespace {

int Fail(const char* name, const std::string& why) {
  fprintf(stderr, "pack_payload: catalogue row \"%s\": %s\n", name, why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: pack_payload <product dir> <output dir>\n");
    return 2;
  }
  const std::string productDir = argv[1];
  const std::string outDir = argv[2];
  if (!MakeDirectories(outDir + "/streams")) return Fail("", "cannot create " + outDir);

  std::vector<PackedRow> packed;
  uint32_t nextId = FirstPayloadId;
  for (const CatalogueRow& row : CatalogueRows) {
    std::string problem = CheckCatalogueRow(row);
    if (!problem.empty()) return Fail(row.name, problem);
    PackedRow entry{&row, 0, 0, ""};
    if (row.flags & FlagsWithPayload) {
      if (nextId > 0xFFFF) return Fail(row.name, "resource ids are 16 bits");
      Bytes data;
      std::string source = productDir + "/" + PortablePath(row.name);
      if (!ReadWholeFile(source, data)) return Fail(row.name, "cannot read " + source);
      if (data.size() != size_t(row.size))
        return Fail(row.name, source + " holds " + std::to_string(data.size()) +
                                  " bytes, the catalogue says " + std::to_string(row.size));
      Bytes stream = CompressPayload(data);
      Bytes check;
      if (stream.size() < 2 || stream[0] != 0x78 || stream[1] != 0xDA ||
          !InflatePayload(stream, check) || check != data)
        return Fail(row.name, "compression did not round-trip");
      entry.resourceId = nextId++;
      entry.compressedSize = static_cast<int32_t>(stream.size());
      entry.streamPath = outDir + "/streams/" + std::to_string(entry.resourceId) + ".z";
      if (!WriteWholeFile(entry.streamPath, stream))
        return Fail(row.name, "cannot write " + entry.streamPath);
    }
    packed.push_back(entry);
  }
  if (!WriteWholeText(outDir + "/file_table.inc", FileTableSource(packed)) ||
      !WriteWholeText(outDir + "/payload.rc", PayloadResourceScript(packed)))
    return Fail("", "cannot write the generated sources in " + outDir);
  return 0;
}
