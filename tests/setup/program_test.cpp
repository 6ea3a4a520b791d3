// The built Setup.exe and the stand-in product, seen from Windows.
#include <windows.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "setup/catalogue.h"
#include "tests/support/host_path.h"

namespace {

// Reads in 64 KiB chunks. A file that cannot be opened gives an empty vector, so the comparison
// below then fails unless the stream also inflated to nothing.
std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  unsigned char buffer[65536];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + count);
  fclose(file);
  return bytes;
}

}  // namespace

TEST(SetupProgram, CarriesEveryFileAsAZlibStreamOfItsCatalogueSize) {
  // Loaded as a data file, Setup.exe's code is never run; only its resources are read.
  HMODULE program = LoadLibraryExA(HostPath(SETUP_EXE_PATH).c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  int payloadRows = 0;
  for (int i = 0; i < FileTableCount; ++i) {
    const FileEntry& row = FileTable[i];
    if (!(row.flags & FlagsWithPayload)) continue;
    SCOPED_TRACE(row.name);
    ++payloadRows;
    // Each payload row's file is a QFILE resource named by the low 16 bits of its resourceId,
    // since an integer resource name holds only a word.
    HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(row.resourceId & 0xFFFF), "QFILE");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(program, found), DWORD(row.compressedSize));
    auto* stream = static_cast<const Bytef*>(LockResource(LoadResource(program, found)));
    ASSERT_NE(stream, nullptr);
    // The first two bytes must form a zlib header, so the resource is a stream that uncompress
    // accepts.
    EXPECT_EQ(stream[0], 0x78);
    EXPECT_EQ(stream[1], 0xDA);
    // The buffer is one byte longer than the catalogue size, and length is then cut to what was
    // inflated, so the comparison checks the length as well as the bytes.
    std::vector<unsigned char> inflated(size_t(row.size) + 1);
    uLongf length = uLongf(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &length, stream, uLong(row.compressedSize)), Z_OK);
    inflated.resize(length);
    EXPECT_TRUE(inflated == ReadFileBytes(StandinPath(row.name)));
  }
  // Counts only rows with FlagsWithPayload, so a catalogue that gains or loses payload rows fails
  // here.
  EXPECT_EQ(payloadRows, 93);
  FreeLibrary(program);
}

TEST(GameStandin, CarriesTheVersionAnEarlierInstallationIsRecognisedBy) {
  std::string game = StandinPath("Tavlo.exe");
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(game.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(game.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00030000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00390000u);
  char* text = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\ProductVersion",
                             reinterpret_cast<void**>(&text), &length));
  EXPECT_STREQ(text, "3.0.57");
}
