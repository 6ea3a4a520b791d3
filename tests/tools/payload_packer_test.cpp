#include "tools/payload_packer.h"

#include <gtest/gtest.h>

#include "tools/file_io.h"

// The packer's round trip over the whole payload that the build produced: every stream is
// what the program will find in its resources, and gives back the stand-in byte for byte.
TEST(PayloadPacker, EveryStreamInflatesToItsFileByteForByte) {
  for (int i = 0; i < FileTableCount; ++i) {
    const FileEntry& row = FileTable[i];
    if (!(row.flags & FlagsWithPayload)) continue;
    SCOPED_TRACE(row.name);
    Bytes stream, original, inflated;
    ASSERT_TRUE(ReadWholeFile(std::string(PAYLOAD_DIR) + "/streams/" +
                                  std::to_string(row.resourceId) + ".z", stream));
    ASSERT_TRUE(ReadWholeFile(std::string(STANDINS_DIR) + "/" + PortablePath(row.name), original));
    ASSERT_GE(stream.size(), 2u);
    EXPECT_EQ(stream[0], 0x78);
    EXPECT_EQ(stream[1], 0xDA);
    EXPECT_EQ(stream.size(), size_t(row.compressedSize));
    ASSERT_TRUE(InflatePayload(stream, inflated));
    EXPECT_EQ(inflated.size(), size_t(row.size));
    EXPECT_TRUE(inflated == original);
  }
}

TEST(PayloadPacker, InflateRefusesDamagedAndTruncatedStreams) {
  Bytes data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 % 251);
  Bytes stream = CompressPayload(data), out;
  ASSERT_TRUE(InflatePayload(stream, out));
  EXPECT_EQ(out, data);
  Bytes truncated(stream.begin(), stream.end() - 10);
  EXPECT_FALSE(InflatePayload(truncated, out));
  Bytes damaged = stream;
  damaged[damaged.size() / 2] ^= 0xFF;
  EXPECT_FALSE(InflatePayload(damaged, out));
  Bytes trailing = stream;
  trailing.push_back(0);
  EXPECT_FALSE(InflatePayload(trailing, out));
}

// The build stops with a sentence naming what is wrong whenever a row breaks what the
// program relies on.
TEST(PayloadPacker, RefusesRowsThatBreakTheCatalogue) {
  const struct {
    CatalogueRow row;
    const char* problem;  // empty: sound
  } cases[] = {
      {{"Tavlo.exe", 10, FlagInstall | FlagShortcut, "Tavlo"}, ""},
      {{"Cardsets\\Dutch.png", 10, FlagInstall, nullptr}, ""},
      {{"Tavlo.dat", 0, FlagRecordOnly, nullptr}, ""},
      {{"Uninstall.exe", 10, FlagInstall | FlagUninstaller, nullptr},
       "FlagInstall and FlagUninstaller together would extract the file twice"},
      {{"Tavlo.dat", 0, FlagRecordOnly | FlagShortcut, "x"}, "a record-only row carries other flags"},
      {{"Tavlo.dat", 5, FlagRecordOnly, nullptr}, "a record-only row has a size"},
      {{"Tavlo.exe", 10, FlagInstall, "Tavlo"},
       "a shortcut title belongs exactly to the rows with FlagShortcut"},
      {{"Tavlo.exe", 10, FlagInstall | FlagShortcut, nullptr},
       "a shortcut title belongs exactly to the rows with FlagShortcut"},
      {{"Tavlo.exe", 0, FlagInstall, nullptr}, "a payload row has no size"},
      {{"Tavlo.exe", 10, 0, nullptr}, "the row is neither extracted nor recorded"},
      {{"Tavlo.exe", 10, 0x40 | FlagInstall, nullptr}, "unknown flags"},
      {{"ReadMe.txt", 10, FlagUninstaller | FlagReadme, nullptr},
       "the licence and the readme must be installed files"},
      {{"A\\B\\C.png", 10, FlagInstall, nullptr},
       "a name is a file name, or one folder and a file name joined by a backslash"},
      {{"\\C.png", 10, FlagInstall, nullptr},
       "a name is a file name, or one folder and a file name joined by a backslash"},
      {{"", 10, FlagInstall, nullptr}, "a row has no name"},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckCatalogueRow(c.row), c.problem) << c.row.name;
}

TEST(PayloadPacker, GeneratesTheTableAndTheResourceScript) {
  CatalogueRow game = {"Tavlo.exe", 854528, FlagInstall | FlagShortcut, "Tavlo"};
  CatalogueRow legacy = {"Cardsets\\Fran\xE7" "ais \"x\".qlf", 10, FlagInstall, nullptr};
  CatalogueRow record = {"Tavlo.dat", 0, FlagRecordOnly, nullptr};
  std::vector<PackedRow> rows = {{&game, 10000, 477613, "/b/streams/10000.z"},
                                 {&legacy, 10001, 9, "/b/streams/10001.z"},
                                 {&record, 0, 0, ""}};
  std::string table = FileTableSource(rows);
  EXPECT_NE(table.find("{\"Tavlo.exe\", 10000, 477613, 854528, FlagInstall | FlagShortcut, "
                       "\"Tavlo\"},\n"), std::string::npos);
  EXPECT_NE(table.find("{\"Cardsets\\\\Fran\\xE7\"\"ais \\\"x\\\".qlf\", 10001, 9, 10, "
                       "FlagInstall, nullptr},\n"), std::string::npos);
  EXPECT_NE(table.find("{\"Tavlo.dat\", 0, 0, 0, FlagRecordOnly, nullptr},\n"),
            std::string::npos);
  std::string script = PayloadResourceScript(rows);
  EXPECT_NE(script.find("LANGUAGE 0x13, 0x01\n"), std::string::npos);
  EXPECT_NE(script.find("10000 QFILE \"/b/streams/10000.z\"\n10001 QFILE \"/b/streams/10001.z\"\n"),
            std::string::npos);
  EXPECT_EQ(script.find("Tavlo.dat"), std::string::npos);
}
