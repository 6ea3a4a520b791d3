// The licence text in an edit control of a test window, inflated from the program's payload
// (linked into this test program) and from streams that end early.
#include "setup/wizard/licence.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "setup/catalogue.h"
#include "setup/state.h"
#include "setup/wizard/licence_row.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"

namespace {

constexpr const char* DamagedFirstPart =
    "Tavlo licence, the part before the damage.\r\nIt inflates whole.\r\n";

// The stand-in file that the licence row was packed from.
std::string LicenceFile() { return ReadFileText(StandinPath("License.txt")); }

const FileEntry& LicenceRow() {
  return FileTable[FindFirstRowWithFlag(FileTable, FileTableCount, FlagLicense)];
}

// Leaves a freed block of size bytes full of 'X' for the next allocation of that size to
// take, as the heap usually hands back the block freed last: a text shown past the bytes
// actually inflated then shows the X's.
void DirtyTheHeap(size_t size) {
  std::unique_ptr<char[]> block(new char[size]);
  memset(block.get(), 'X', size);
}

class LicenceText : public testing::Test {
 protected:
  void SetUp() override {
    ResetSetupState();
    setupState.instance = GetModuleHandleA(nullptr);
    page_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                            nullptr, nullptr);
    edit_ = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                               ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY,
                            0, 0, 380, 280, page_, nullptr, nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(page_); }

  HWND page_ = nullptr;
  HWND edit_ = nullptr;
};

}  // namespace

TEST_F(LicenceText, ShowsTheFirstLicenceRowExactly) {
  ASSERT_STREQ(LicenceRow().name, "License.txt");
  const std::string licence = LicenceFile();
  ASSERT_EQ(licence.size(), size_t(LicenceRow().size));
  ASSERT_NE(licence.find("\r\n"), std::string::npos);
  DirtyTheHeap(licence.size() + 1);
  LoadLicenseText(edit_);
  EXPECT_EQ(driver::Text(edit_), licence);
}

// The text ends where the inflated bytes end: never a byte of the buffer that the stream
// did not fill. Without a payload the control keeps what it showed.
TEST_F(LicenceText, AStreamThatEndsEarlyShowsOnlyWhatWasInflated) {
  const FileEntry& real = LicenceRow();
  const std::string licence = LicenceFile();
  auto load = [&](const FileEntry& row) {
    SetWindowTextA(edit_, "shown before");
    DirtyTheHeap(size_t(row.size) + 1);
    LoadTextOfRow(edit_, row);
    return driver::Text(edit_);
  };

  const std::string half = load({"License.txt", real.resourceId, real.compressedSize / 2,
                                 real.size, FlagLicense, nullptr});
  EXPECT_GT(half.size(), licence.size() / 4);
  EXPECT_LT(half.size(), licence.size());
  EXPECT_EQ(half, licence.substr(0, half.size()));

  const struct {
    const char* name;
    FileEntry row;
    const char* shown;
  } cases[] = {
      {"cut after its header",
       {"License.txt", real.resourceId, 2, real.size, FlagLicense, nullptr}, ""},
      {"damaged after its first part",
       {"Damaged.txt", 30101, 71, 200, FlagLicense, nullptr}, DamagedFirstPart},
      {"without a payload",
       {"Missing.txt", 30199, 71, 200, FlagLicense, nullptr}, "shown before"},
  };
  for (const auto& c : cases) EXPECT_EQ(load(c.row), c.shown) << c.name;
}
