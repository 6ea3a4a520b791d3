// The build step that turns the product's files into payload resources: checks a
// catalogue row, compresses a file into one zlib stream, and writes the generated sources.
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

// One zlib stream at the strongest level (header 0x78 0xDA).
Bytes CompressPayload(const Bytes& data);

// Inflates a whole zlib stream; false when it is damaged, truncated or followed by bytes.
bool InflatePayload(const Bytes& stream, Bytes& out);

struct PackedRow {
  const CatalogueRow* row;
  uint32_t resourceId;        // 0 without payload
  int32_t compressedSize;
  std::string streamPath;     // where the zlib stream was written, for the resource script
};

// The FileTable initialiser for the packed rows, one line each.
std::string FileTableSource(const std::vector<PackedRow>& rows);

// The resource script that adds every stream as a "QFILE" resource.
std::string PayloadResourceScript(const std::vector<PackedRow>& rows);
