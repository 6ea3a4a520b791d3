// The catalogue's rows as the build tools see them: the hand-written list, before the
// build has packed the files and knows their resource ids and compressed sizes.
#pragma once

#include <cstdint>

#include "setup/catalogue.h"

struct CatalogueRow {
  const char* name;
  int32_t size;
  uint32_t flags;
  const char* shortcutTitle;
};

inline constexpr CatalogueRow CatalogueRows[] = {
#define CATALOGUE_ROW(name, size, flags, title) {name, size, flags, title},
#include "setup/catalogue_rows.inc"
#undef CATALOGUE_ROW
};
inline constexpr int CatalogueRowCount = sizeof(CatalogueRows) / sizeof(CatalogueRows[0]);
