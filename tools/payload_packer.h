// The build step that turns the product's files into payload resources: checks every
// catalogue row against its file, compresses each file into one zlib stream, and writes
// the streams and the generated sources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/catalogue_rows.h"

using Bytes = std::vector<unsigned char>;

// The first resource id; ids follow in row order over the rows with a payload.
constexpr uint32_t FirstPayloadId = 10000;

// Checks what the catalogue must hold for a row by itself. Returns an empty string when
// the row is sound, else a sentence saying what is wrong.
std::string CheckCatalogueRow(const CatalogueRow& row);

// Both give one zlib stream with the header 0x78 0xDA, which the program's inflate reads
// alike: zlib at its strongest level for everyday builds, or zopfli, much slower, for a
// smaller release.
enum class Compressor { Zlib, Zopfli };

// Empty when compression fails.
Bytes CompressPayload(const Bytes& data, Compressor compressor = Compressor::Zlib);

// Inflates a whole zlib stream; false when it is damaged, truncated or followed by bytes.
bool InflatePayload(const Bytes& stream, Bytes& out);

struct PackedRow {
  const CatalogueRow* row;
  uint32_t resourceId;        // 0 without payload
  int32_t compressedSize;
  std::string streamPath;     // where the zlib stream was written, for the resource script
};

// Reads the row's file from path. Returns an empty string when it is there and holds
// exactly the row's size, else a sentence naming the file and, for a wrong length, both
// sizes.
std::string ReadProductFile(const CatalogueRow& row, const std::string& path, Bytes& data);

struct PackRequest {
  std::string productDir;      // the files of the catalogue's rows, by their names
  std::string uninstallerDir;  // the FlagUninstaller rows' files: always our own build's
  std::string outDir;          // receives streams/<id>.z, file_table.inc and payload.rc
  Compressor compressor = Compressor::Zlib;
};

struct PayloadSizes {
  size_t packed = 0;  // the streams as written
  size_t zlib = 0;    // the same files at zlib's strongest level, for comparison
};

// Packs every row in table order. Returns an empty string on success, else the sentence
// that names the first row at fault and what is wrong with it.
std::string PackPayload(const CatalogueRow* rows, int count, const PackRequest& request,
                        PayloadSizes& sizes);

// The FileTable initialiser for the packed rows, one line each.
std::string FileTableSource(const std::vector<PackedRow>& rows);

// The resource script that adds every stream as a "QFILE" resource.
std::string PayloadResourceScript(const std::vector<PackedRow>& rows);
