// The upgrade clean-up over a version 2.1 installation laid out in the Wine prefix.
#include "install/cleanup.h"
#include "install/install.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "setup/catalogue.h"
#include "setup/services.h"
#include "setup/state.h"
#include "tests/support/files.h"
#include "tests/support/install_fixture.h"
#include "tests/support/system.h"

namespace {

const std::string kOld = "C:\\Games\\Tavlo";
const std::string kShared = std::string(MakerCommonFolder) + "\\Uninstall";
const std::string kFrench = "Fran\xE7" "ais";  // code page 1252

class UpgradeCleanUp : public InstallFixture {
 protected:
  UpgradeCleanUp() : InstallFixture("C:\\Games") {}
  void SetUp() override {
    InstallFixture::SetUp();
    DeleteTree(MakerCommonFolder);
    // Version 2.1, as it was left in C:\Games\Tavlo, with the maker's shared uninstaller.
    MakeDirectories(kOld + "\\Cardsets");
    for (const char* name : {"BOING.WAV", "MEEPMEEP.WAV", "OK.WAV", "RINGIN.WAV", "Tavlo.dat",
                             "Uninstall.dat", "Tavlo.exe", "Cardsets\\Mine.png"})
      WriteFileText(kOld + "\\" + name, "2.1");
    for (int i = 9; i <= 18; ++i) WriteFileText(kOld + "\\" + LegacyTable[i].name, "bitmap");
    WriteFileText(kOld + "\\" + kFrench + ".qlf", "french");
    WriteFileText(kOld + "\\Brazilian Portuguese.qlf", "brazilian");
    WriteFileText(kOld + "\\Brazilian Portuguese (v2.1).qlf", "already there");
    MakeDirectories(kShared);
    WriteFileText(kShared + "\\Uninstall.exe", "shared");
    setupState.earlierInstalled = true;
    setupState.installedVersionMS = 0x00020001;
    CopyText(setupState.installedDir, kOld.c_str());
    CopyText(setupState.destinationDir, "c:\\games\\TAVLO");  // the same, in other letters
  }
  void TearDown() override {
    DeleteTree(MakerCommonFolder);
    RegKey uninstall;
    if (uninstall.Open(HKEY_LOCAL_MACHINE, UninstallKey)) RegDeleteKeyA(uninstall.get(), "Brackle");
    RemoveInstalledProduct();
    InstallFixture::TearDown();
  }
};

}  // namespace

TEST_F(UpgradeCleanUp, DeletesRenamesRecordsAndWritesTheVersionFile) {
  StartRun();
  CleanUpPreviousVersion();

  for (const char* name : {"BOING.WAV", "MEEPMEEP.WAV", "OK.WAV", "RINGIN.WAV", "Uninstall.dat"})
    EXPECT_FALSE(FileExists(kOld + "\\" + name)) << name;
  for (int i = 9; i <= 18; ++i) EXPECT_FALSE(FileExists(kOld + "\\" + LegacyTable[i].name));
  EXPECT_TRUE(FileExists(kOld + "\\Tavlo.exe"));
  EXPECT_TRUE(FileExists(kOld + "\\Cardsets\\Mine.png"));
  // The language files keep their content under a new name; a name already taken keeps the
  // old file where it was.
  EXPECT_EQ(ReadFileText(kOld + "\\" + kFrench + " (v2.1).qlf"), "french");
  EXPECT_FALSE(FileExists(kOld + "\\" + kFrench + ".qlf"));
  EXPECT_EQ(ReadFileText(kOld + "\\Brazilian Portuguese.qlf"), "brazilian");
  EXPECT_EQ(ReadFileText(kOld + "\\Brazilian Portuguese (v2.1).qlf"), "already there");
  // No sibling product: the shared uninstaller goes with both its folders.
  EXPECT_FALSE(DirectoryExists(MakerCommonFolder));

  EXPECT_EQ(Added(), std::vector<std::string>{"FOLDER " + kOld + "\\Cardsets"});
  EXPECT_EQ(ReadFileText("c:\\games\\TAVLO\\Tavlo.dat"),
            "<?xml version=\"1.0\"?>\r\n<TAVLO>\r\n  <VERSION>201</VERSION>\r\n</TAVLO>\r\n");
}

TEST_F(UpgradeCleanUp, LeavesTheSharedUninstallerWhileASiblingProductIsRegistered) {
  RegKey uninstall, sibling;
  ASSERT_TRUE(uninstall.Create(HKEY_LOCAL_MACHINE, UninstallKey));
  ASSERT_TRUE(sibling.Create(uninstall.get(), "Brackle"));
  sibling.Close();
  StartRun();
  CleanUpPreviousVersion();
  EXPECT_EQ(ReadFileText(kShared + "\\Uninstall.exe"), "shared");
}

// In the whole install the clean-up comes first: the record keeps its spelling of the old
// card-set folder, and the new version file is not deleted with the old one.
TEST_F(UpgradeCleanUp, RunsBeforeAnyFileIsExtracted) {
  setupState.showReadme = false;
  setupState.startGame = false;
  ASSERT_TRUE(RunInstall(nullptr));
  EXPECT_FALSE(FileExists(kOld + "\\BOING.WAV"));
  EXPECT_TRUE(FileExists(kOld + "\\Cardsets\\Classic.png"));
  EXPECT_EQ(ReadFileText(kOld + "\\Tavlo.dat"),
            "<?xml version=\"1.0\"?>\r\n<TAVLO>\r\n  <VERSION>201</VERSION>\r\n</TAVLO>\r\n");
  std::string record = ReadFileText(kOld + "\\Uninstall.dat");
  EXPECT_NE(record.find("<FOLDER>" + kOld + "\\Cardsets</FOLDER>"), std::string::npos);
  EXPECT_NE(record.find("<FILE>c:\\games\\TAVLO\\Tavlo.dat</FILE>"), std::string::npos);
}

TEST(VersionFile, RecordsTheReplacedVersionAsMajorTimesHundredPlusMinor) {
  const struct {
    uint32_t ms;
    int32_t number;
  } cases[] = {{0x00020001, 201}, {0x00020000, 200}, {0x00020064, 300}, {0x0002FFFF, 65735}};
  for (const auto& c : cases) EXPECT_EQ(VersionFileNumber(c.ms), c.number) << c.ms;
}

TEST(VersionFile, LanguageFilesKeepTheirNameBeforeTheLastDot) {
  char out[64];
  EXPECT_TRUE(LanguageFileNewName("C:\\Games\\Tavlo\\English.qlf", out, sizeof out));
  EXPECT_STREQ(out, "C:\\Games\\Tavlo\\English (v2.1).qlf");
  EXPECT_TRUE(LanguageFileNewName("C:\\v1.0\\Brazilian Portuguese.qlf", out, sizeof out));
  EXPECT_STREQ(out, "C:\\v1.0\\Brazilian Portuguese (v2.1).qlf");
  EXPECT_FALSE(LanguageFileNewName("C:\\Games\\Tavlo\\README", out, sizeof out));
  EXPECT_FALSE(LanguageFileNewName("C:\\A\\Long name.qlf", out, 20));  // does not fit
}
