#include "tools/payload_packer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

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

namespace {

// A small product folder of the test's own, with its own catalogue, packed into a fresh
// output folder; the uninstaller comes from a second folder, as the build's own program.
class PackProductFolder : public ::testing::Test {
 protected:
  const CatalogueRow rows[4] = {
      {"Tavlo.exe", 3000, FlagInstall | FlagShortcut, "Tavlo"},
      {"Tavlo.dat", 0, FlagRecordOnly, nullptr},
      {"Sounds\\Win.wav", 1500, FlagInstall, nullptr},
      {"Uninstall.exe", 700, FlagUninstaller | FlagShortcut, "Uninstall Tavlo"},
  };

  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("pack-product-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    request.productDir = (root / "product").string();
    request.uninstallerDir = (root / "ours").string();
    request.outDir = (root / "payload").string();
    WriteFile(request.productDir, rows[0], 'g');
    WriteFile(request.productDir, rows[2], 's');
    WriteFile(request.uninstallerDir, rows[3], 'u');
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  static Bytes Content(const CatalogueRow& row, char seed) {
    Bytes data(size_t(row.size));
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(seed + i % 7 * (i % 13));
    return data;
  }
  static void WriteFile(const std::string& dir, const CatalogueRow& row, char seed) {
    std::string path = dir + "/" + PortablePath(row.name);
    ASSERT_TRUE(MakeDirectories(path.substr(0, path.rfind('/'))));
    ASSERT_TRUE(WriteWholeFile(path, Content(row, seed)));
  }
  std::string Pack() {
    PayloadSizes sizes;
    return PackPayload(rows, 4, request, sizes);
  }

  std::filesystem::path root;
  PackRequest request;
};

}  // namespace

// Every row is checked against the folder; the first fault stops the build with a sentence
// that names the row, the file and, for a wrong length, both sizes.
TEST_F(PackProductFolder, StopsAtAMissingFileOrAWrongSize) {
  const std::string sound = request.productDir + "/Sounds/Win.wav";
  const struct {
    const char* what;
    size_t length;  // of Sounds\Win.wav; 0: the file is missing
    std::string error;
  } cases[] = {
      {"missing", 0, "catalogue row \"Sounds\\Win.wav\": cannot read " + sound},
      {"one byte short", 1499,
       "catalogue row \"Sounds\\Win.wav\": " + sound + " holds 1499 bytes, the catalogue says 1500"},
      {"one byte long", 1501,
       "catalogue row \"Sounds\\Win.wav\": " + sound + " holds 1501 bytes, the catalogue says 1500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(sound);
    if (c.length > 0) ASSERT_TRUE(WriteWholeFile(sound, Bytes(c.length, 'x')));
    EXPECT_EQ(Pack(), c.error);
  }
}

// A good folder packs: every stream gives back its file, and the uninstaller is the one
// from our own build even when the product folder holds another.
TEST_F(PackProductFolder, PacksAGoodFolderWithOurOwnUninstaller) {
  WriteFile(request.productDir, rows[3], 'x');
  for (Compressor compressor : {Compressor::Zlib, Compressor::Zopfli}) {
    request.compressor = compressor;
    ASSERT_EQ(Pack(), "");
    const struct {
      uint32_t id;
      Bytes expected;
    } streams[] = {{10000, Content(rows[0], 'g')},
                   {10001, Content(rows[2], 's')},
                   {10002, Content(rows[3], 'u')}};
    for (const auto& s : streams) {
      SCOPED_TRACE(s.id);
      Bytes stream, inflated;
      ASSERT_TRUE(ReadWholeFile(request.outDir + "/streams/" + std::to_string(s.id) + ".z", stream));
      ASSERT_GE(stream.size(), 2u);
      EXPECT_EQ(stream[0], 0x78);
      EXPECT_EQ(stream[1], 0xDA);
      ASSERT_TRUE(InflatePayload(stream, inflated));
      EXPECT_TRUE(inflated == s.expected);
    }
  }
}

// zopfli writes the same format, smaller: the program's inflate takes either.
TEST(PayloadPacker, ZopfliStreamsAreZlibStreamsAndSmaller) {
  Bytes text;
  const char* words[] = {"card ", "deck ", "trick ", "suit ", "ace ", "king "};
  for (int i = 0; i < 20000; ++i) {
    const char* word = words[(i * 7 + i / 5) % 6];
    text.insert(text.end(), word, word + strlen(word));
  }
  Bytes zlib = CompressPayload(text, Compressor::Zlib);
  Bytes zopfli = CompressPayload(text, Compressor::Zopfli);
  ASSERT_GE(zopfli.size(), 2u);
  EXPECT_EQ(zopfli[0], 0x78);
  EXPECT_EQ(zopfli[1], 0xDA);
  EXPECT_LT(zopfli.size(), zlib.size());
  Bytes out;
  ASSERT_TRUE(InflatePayload(zopfli, out));
  EXPECT_TRUE(out == text);
}
