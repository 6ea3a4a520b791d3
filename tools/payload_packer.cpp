#include "tools/payload_packer.h"

#include <zlib.h>
#include <zopfli/zopfli.h>

#include <cstdlib>
#include <cstring>

#include "setup/inflate_stream.h"
#include "tools/file_io.h"

namespace {

bool HasPayload(const CatalogueRow& row) { return (row.flags & FlagsWithPayload) != 0; }

// A C string literal holding text byte for byte (code page 1252 names included).
std::string QuoteC(const char* text) {
  if (text == nullptr) return "nullptr";
  std::string out = "\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '\\' || *p == '"') {
      out += '\\';
      out += char(*p);
    } else if (*p < 0x20 || *p >= 0x7F) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X\"\"", *p);  // "" ends the hex escape
      out += escape;
    } else {
      out += char(*p);
    }
  }
  return out + "\"";
}

std::string FlagsExpression(uint32_t flags) {
  static const struct { uint32_t flag; const char* name; } kNames[] = {
      {FlagInstall, "FlagInstall"},   {FlagLicense, "FlagLicense"},
      {FlagRecordOnly, "FlagRecordOnly"}, {FlagShortcut, "FlagShortcut"},
      {FlagUninstaller, "FlagUninstaller"}, {FlagReadme, "FlagReadme"},
  };
  std::string out;
  for (const auto& entry : kNames) {
    if (!(flags & entry.flag)) continue;
    if (!out.empty()) out += " | ";
    out += entry.name;
  }
  return out.empty() ? "0" : out;
}

// zopfli's zlib container writes the header of the strongest level, 0x78 0xDA, and
// zlib's Adler-32 trailer: the same streams that zlib writes, only smaller.
Bytes ZopfliStream(const Bytes& data) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  unsigned char* stream = nullptr;
  size_t length = 0;
  ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, data.data(), data.size(), &stream, &length);
  Bytes out(stream, stream + length);
  free(stream);
  return out;
}

std::string RowError(const CatalogueRow& row, const std::string& why) {
  return std::string("catalogue row \"") + row.name + "\": " + why;
}

// Compresses the file of a row with a payload and writes its stream; fills the entry.
std::string PackRow(const CatalogueRow& row, const PackRequest& request, PackedRow& entry,
                    PayloadSizes& sizes) {
  const std::string& dir =
      (row.flags & FlagUninstaller) ? request.uninstallerDir : request.productDir;
  Bytes data;
  std::string problem = ReadProductFile(row, dir + "/" + PortablePath(row.name), data);
  if (!problem.empty()) return problem;
  Bytes stream = CompressPayload(data, request.compressor);
  Bytes check;
  // The program relies on this header and on the inflate it has: check both.
  if (stream.size() < 2 || stream[0] != 0x78 || stream[1] != 0xDA ||
      !InflatePayload(stream, check) || check != data)
    return "compression did not round-trip";
  entry.compressedSize = static_cast<int32_t>(stream.size());
  entry.streamPath = request.outDir + "/streams/" + std::to_string(entry.resourceId) + ".z";
  if (!WriteWholeFile(entry.streamPath, stream)) return "cannot write " + entry.streamPath;
  sizes.packed += stream.size();
  sizes.zlib += request.compressor == Compressor::Zlib ? stream.size()
                                                        : CompressPayload(data).size();
  return "";
}

}  // namespace

std::string ReadProductFile(const CatalogueRow& row, const std::string& path, Bytes& data) {
  if (!ReadWholeFile(path, data)) return "cannot read " + path;
  if (data.size() != size_t(row.size))
    return path + " holds " + std::to_string(data.size()) + " bytes, the catalogue says " +
           std::to_string(row.size);
  return "";
}

std::string PackPayload(const CatalogueRow* rows, int count, const PackRequest& request,
                        PayloadSizes& sizes) {
  if (!MakeDirectories(request.outDir + "/streams")) return "cannot create " + request.outDir;
  std::vector<PackedRow> packed;
  uint32_t nextId = FirstPayloadId;
  for (int i = 0; i < count; ++i) {
    const CatalogueRow& row = rows[i];
    std::string problem = CheckCatalogueRow(row);
    if (!problem.empty()) return RowError(row, problem);
    PackedRow entry{&row, 0, 0, ""};
    if (HasPayload(row)) {
      if (nextId > 0xFFFF) return RowError(row, "resource ids are 16 bits");
      entry.resourceId = nextId++;
      problem = PackRow(row, request, entry, sizes);
      if (!problem.empty()) return RowError(row, problem);
    }
    packed.push_back(entry);
  }
  if (!WriteWholeText(request.outDir + "/file_table.inc", FileTableSource(packed)) ||
      !WriteWholeText(request.outDir + "/payload.rc", PayloadResourceScript(packed)))
    return "cannot write the generated sources in " + request.outDir;
  return "";
}

std::string CheckCatalogueRow(const CatalogueRow& row) {
  const uint32_t known = FlagInstall | FlagLicense | FlagRecordOnly | FlagShortcut |
                         FlagUninstaller | FlagReadme;
  if (row.name == nullptr || row.name[0] == '\0') return "a row has no name";
  if (row.flags & ~known) return "unknown flags";
  if ((row.flags & FlagInstall) && (row.flags & FlagUninstaller))
    return "FlagInstall and FlagUninstaller together would extract the file twice";
  if ((row.flags & FlagRecordOnly) && row.flags != FlagRecordOnly)
    return "a record-only row carries other flags";
  if ((row.flags & FlagRecordOnly) && row.size != 0) return "a record-only row has a size";
  if (!(row.flags & (FlagsWithPayload | FlagRecordOnly)))
    return "the row is neither extracted nor recorded";
  if (((row.flags & FlagShortcut) != 0) != (row.shortcutTitle != nullptr))
    return "a shortcut title belongs exactly to the rows with FlagShortcut";
  if ((row.flags & (FlagLicense | FlagReadme)) && !(row.flags & FlagInstall))
    return "the licence and the readme must be installed files";
  if (HasPayload(row) && row.size <= 0) return "a payload row has no size";
  const char* slash = strchr(row.name, '\\');
  if (row.name[0] == '\\' || (slash && strchr(slash + 1, '\\')) || strchr(row.name, '/'))
    return "a name is a file name, or one folder and a file name joined by a backslash";
  return "";
}

Bytes CompressPayload(const Bytes& data, Compressor compressor) {
  if (compressor == Compressor::Zopfli) return ZopfliStream(data);
  uLongf length = compressBound(data.size());
  Bytes out(length);
  if (compress2(out.data(), &length, data.data(), data.size(), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(length);
  return out;
}

bool InflatePayload(const Bytes& stream, Bytes& out) {
  InflateStream inflater;
  if (!inflater.ok()) return false;
  z_stream& z = inflater.stream;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  out.clear();
  unsigned char piece[16384];
  int result;
  do {
    z.next_out = piece;
    z.avail_out = sizeof piece;
    result = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), piece, piece + (sizeof piece - z.avail_out));
  } while (result == Z_OK);
  return result == Z_STREAM_END && z.avail_in == 0;
}

std::string FileTableSource(const std::vector<PackedRow>& rows) {
  std::string out = "// Generated by tools/pack_payload from setup/catalogue_rows.inc.\n";
  for (const PackedRow& packed : rows) {
    const CatalogueRow& row = *packed.row;
    out += "{" + QuoteC(row.name) + ", " + std::to_string(packed.resourceId) + ", " +
           std::to_string(packed.compressedSize) + ", " + std::to_string(row.size) + ", " +
           FlagsExpression(row.flags) + ", " + QuoteC(row.shortcutTitle) + "},\n";
  }
  return out;
}

std::string PayloadResourceScript(const std::vector<PackedRow>& rows) {
  // Language 1043 (Dutch, Netherlands), like every resource of the program.
  std::string out = "// Generated by tools/pack_payload.\nLANGUAGE 0x13, 0x01\n";
  for (const PackedRow& packed : rows) {
    if (packed.resourceId == 0) continue;
    out += std::to_string(packed.resourceId) + " QFILE \"" + packed.streamPath + "\"\n";
  }
  return out;
}
