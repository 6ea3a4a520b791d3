#include "setup/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/text.h"

TEST(InstallEstimate, AddsTwelveTenthsOfEveryPayloadRowTruncatedPerRow) {
  const struct {
    int32_t size;
    uint32_t flags;
    int32_t expected;
  } cases[] = {
      {9, FlagInstall, 10},
      {1, FlagInstall, 1},
      {5, FlagUninstaller | FlagShortcut, 6},
      {0, FlagRecordOnly, 0},
      {854528, FlagInstall | FlagShortcut, 1025433},
      {100, FlagShortcut, 0},  // no payload, nothing to reserve
  };
  for (const auto& c : cases) {
    FileEntry row = {"x", 0, 0, c.size, c.flags, nullptr};
    EXPECT_EQ(SumInstallEstimate(&row, 1), c.expected) << c.size;
  }
  // Truncated per row: two rows of 9 reserve 20, not 21.
  FileEntry rows[] = {{"a", 0, 0, 9, FlagInstall, nullptr}, {"b", 0, 0, 9, FlagInstall, nullptr}};
  EXPECT_EQ(SumInstallEstimate(rows, 2), 20);
}

TEST(FirstRowWithFlag, TakesTheLowestIndexOrNone) {
  FileEntry rows[] = {{"a", 0, 0, 1, FlagInstall, nullptr},
                      {"b", 0, 0, 1, FlagInstall | FlagReadme, nullptr},
                      {"c", 0, 0, 1, FlagInstall | FlagReadme | FlagLicense, nullptr}};
  EXPECT_EQ(FindFirstRowWithFlag(rows, 3, FlagReadme), 1);
  EXPECT_EQ(FindFirstRowWithFlag(rows, 3, FlagLicense), 2);
  EXPECT_EQ(FindFirstRowWithFlag(rows, 3, FlagUninstaller), -1);
  EXPECT_EQ(FindFirstRowWithFlag(rows, 0, FlagInstall), -1);
}

TEST(Catalogue, HoldsTheProductsTotals) {
  ASSERT_EQ(FileTableCount, 95);
  ASSERT_EQ(LegacyTableCount, 20);
  int64_t bytes = 0;
  std::set<int> shortcutRows;
  for (int i = 0; i < FileTableCount; ++i) {
    if (FileTable[i].flags & FlagsWithPayload) bytes += FileTable[i].size;
    if (FileTable[i].flags & FlagShortcut) shortcutRows.insert(i);
  }
  EXPECT_EQ(bytes, 3287481);
  EXPECT_EQ(SumInstallEstimate(FileTable, FileTableCount), 3944940);
  EXPECT_EQ(shortcutRows, (std::set<int>{0, 94}));
  int readme = FindFirstRowWithFlag(FileTable, FileTableCount, FlagReadme);
  int licence = FindFirstRowWithFlag(FileTable, FileTableCount, FlagLicense);
  ASSERT_EQ(readme, 6);
  ASSERT_EQ(licence, 7);
  EXPECT_STREQ(FileTable[readme].name, "ReadMe.txt");
  EXPECT_STREQ(FileTable[licence].name, "License.txt");
  EXPECT_STREQ(FileTable[0].shortcutTitle, "Tavlo");
  EXPECT_STREQ(FileTable[94].shortcutTitle, "Uninstall Tavlo");
}

TEST(Catalogue, RowsHoldWhatExtractionReliesOn) {
  uint32_t nextId = 10000;
  for (int i = 0; i < FileTableCount; ++i) {
    const FileEntry& row = FileTable[i];
    SCOPED_TRACE(row.name);
    EXPECT_FALSE((row.flags & FlagInstall) && (row.flags & FlagUninstaller));
    EXPECT_EQ(row.shortcutTitle != nullptr, (row.flags & FlagShortcut) != 0);
    if (row.flags & FlagsWithPayload) {
      EXPECT_EQ(row.resourceId, nextId++);
      EXPECT_GT(row.compressedSize, 0);
      EXPECT_GT(row.size, 0);
    } else {
      EXPECT_EQ(row.flags, FlagRecordOnly);
      EXPECT_EQ(row.resourceId, 0u);
      EXPECT_EQ(row.compressedSize, 0);
      EXPECT_EQ(row.size, 0);
    }
  }
  EXPECT_EQ(nextId, 10093u);
}

// An upgrade deletes the bitmaps that version 2.x shipped in place of the PNG card sets.
TEST(Catalogue, LegacyCardSetsAreTheInstalledCardSetsAsBitmaps) {
  for (int i = 0; i < 10; ++i) {
    std::string png = FileTable[10 + i].name;
    std::string bmp = LegacyTable[9 + i].name;
    ASSERT_EQ(png.substr(png.size() - 4), ".png");
    EXPECT_TRUE(EqualsNoCase((png.substr(0, png.size() - 4) + ".bmp").c_str(), bmp.c_str()))
        << png << " / " << bmp;
    EXPECT_EQ(LegacyTable[9 + i].flags, LegacyDeleteFile);
  }
}

// The destination must leave room for the longest path the installation makes below it: a
// row's name, a name kept aside beside a row's file, or the earlier record's kept name.
TEST(Catalogue, TheLongestPathBelowTheDestinationCountsTheNamesKeptAside) {
  const std::string record = "Uninstall (earlier 99).dat";  // 26 characters
  const struct {
    const char* name;
    size_t longest;
  } cases[] = {
      {"Tavlo.exe", record.size()},
      {"Sounds\\Deal.wav", record.size()},
      {"A rather long name of a game file.txt", 37},
      {"Short\\A file name longer than a kept one.png", 44},
      // "A folder with a long name\TavFFFF.tmp", longer than the row's own "...\x".
      {"A folder with a long name\\x", 26 + 11},
  };
  for (const auto& c : cases) {
    FileEntry row = {c.name, 0, 0, 1, FlagInstall, nullptr};
    EXPECT_EQ(LongestRelativePath(&row, 1), c.longest) << c.name;
  }
  // The whole catalogue: the earlier record's kept name is longer than any row's path.
  EXPECT_EQ(LongestRelativePath(FileTable, FileTableCount), record.size());
  EXPECT_EQ(LongestDestination(), 259u - 1 - record.size());
}
