#include "setup/catalogue.h"

#include <cstring>

#include "common/text.h"

// Paths are relative to the earlier installation's directory, except the shared
// uninstaller's, which lives in the maker's common folder.
const LegacyEntry LegacyTable[] = {
    {"BOING.WAV", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"MEEPMEEP.WAV", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"OK.WAV", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"RINGIN.WAV", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Tavlo.dat", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Uninstall.dat", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Fran\xE7" "ais.qlf", 0, 0, 0, LegacyLanguageFile, nullptr},  // code page 1252
    {"Brazilian Portuguese.qlf", 0, 0, 0, LegacyLanguageFile, nullptr},
    {"Cardsets", 0, 0, 0, LegacyFolder, nullptr},
    // Version 2.x shipped the card sets that now come as PNG as bitmaps.
    {"Cardsets\\Classic.bmp", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Cardsets\\Casino.bmp", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Cardsets\\DUTCH.BMP", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Cardsets\\Vintage.bmp", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Cardsets\\Large.bmp", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Cardsets\\Small.bmp", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Cardsets\\Ornate.bmp", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Cardsets\\Simple.bmp", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Cardsets\\Modern.bmp", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Cardsets\\jumbo.bmp", 0, 0, 0, LegacyDeleteFile, nullptr},
    {"Uninstall.exe", 0, 0, 0, LegacySharedUninstaller, nullptr},
};
const int LegacyTableCount = sizeof(LegacyTable) / sizeof(LegacyTable[0]);

int32_t SumInstallEstimate(const FileEntry* rows, int count) {
  int32_t total = 0;
  for (int i = 0; i < count; ++i) {
    if (rows[i].flags & FlagsWithPayload) total += rows[i].size * 12 / 10;
  }
  return total;
}

int FindFirstRowWithFlag(const FileEntry* rows, int count, uint32_t flag) {
  for (int i = 0; i < count; ++i) {
    if (rows[i].flags & flag) return i;
  }
  return -1;
}

size_t LongestRelativePath(const FileEntry* rows, int count) {
  const size_t keptAside = strlen(KeptAsideLongestName);
  // "Uninstall (earlier 99).dat": its number at its widest.
  char keptRecord[64];
  FormatText(keptRecord, sizeof keptRecord, KeptRecordFormat, KeptRecordNames);
  size_t longest = strlen(keptRecord);
  for (int i = 0; i < count; ++i) {
    const char* name = rows[i].name;
    const char* slash = strrchr(name, '\\');
    size_t folder = slash != nullptr ? size_t(slash - name) + 1 : 0;  // with its backslash
    size_t own = strlen(name);
    if (own > longest) longest = own;
    if (folder + keptAside > longest) longest = folder + keptAside;
  }
  return longest;
}

size_t LongestDestination() {
  size_t below = 1 + LongestRelativePath(FileTable, FileTableCount);  // and a backslash
  return below < LongestSystemPath ? LongestSystemPath - below : 0;
}
