// The upgrade clean-up over a version 2.1 installation laid out in the Wine prefix.
#include "setup/install/cleanup.h"
#include "setup/install/install.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/exit_codes.h"
#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "setup/catalogue.h"
#include "setup/services.h"
#include "setup/state.h"
#include "tests/support/earlier_version.h"
#include "tests/support/files.h"
#include "tests/support/install_fixture.h"
#include "tests/support/registry_view.h"
#include "tests/support/snapshot.h"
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
    // Version 2.1, as it was left in C:\Games\Tavlo, with the maker's shared uninstaller,
    // a picture of the user's and a language file's new name already taken.
    LayOutVersion21(kOld, "", false);
    WriteFileText(kOld + "\\Cardsets\\Mine.png", "the user's");
    WriteFileText(kOld + "\\Brazilian Portuguese (v2.1).qlf", "already there");
    setupState.earlierInstalled = true;
    setupState.installedVersionMS = 0x00020001;
    CopyText(setupState.installedDir, kOld.c_str());
    CopyText(setupState.destinationDir, "c:\\games\\TAVLO");  // the same, in other letters
  }
  void TearDown() override {
    DeleteTree(MakerCommonFolder);
    RemoveSibling();
    RemoveInstalledProduct();
    InstallFixture::TearDown();
  }
  // Uninstall\Brackle, one of the maker's other products; unreadable: a security descriptor
  // that lets nobody read it, so that whether it is there cannot be told. machineView:
  // written as 64-bit Windows' own tools see the program's view (under WoW64 below
  // Software\Wow6432Node), not through the program's view.
  static void RegisterSibling(bool unreadable, bool machineView) {
    RegKey uninstall, sibling;
    const REGSAM view = machineView ? MachineView : 0;
    const std::string parent = machineView ? MachineViewKey(UninstallKey) : UninstallKey;
    ASSERT_TRUE(uninstall.Open(HKEY_LOCAL_MACHINE, parent.c_str(), KEY_ALL_ACCESS | view));
    // Below Software\Wow6432Node nothing is redirected again.
    ASSERT_TRUE(sibling.Create(uninstall.get(), "Brackle"));
    if (!unreadable) return;
    ASSERT_TRUE(RestrictKey(UninstallKey, "Brackle", 0));
    RegKey reader;
    bool absent = true;
    ASSERT_FALSE(reader.OpenForReading(uninstall.get(), "Brackle", &absent));
    ASSERT_FALSE(absent);
  }
  static void RemoveSibling() {
    DeleteKey(UninstallKey, "Brackle");
    DeleteKey(MachineViewKey(UninstallKey).c_str(), "Brackle", MachineView);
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
  EXPECT_FALSE(FileExists(kShared + "\\Uninstall.exe"));

  // After the 2.1 record, read when the run began: the card-set folder of 2.1.
  EXPECT_EQ(Recorded().back(), "FOLDER " + kOld + "\\Cardsets");
  EXPECT_EQ(ReadFileText("c:\\games\\TAVLO\\Tavlo.dat"),
            "<?xml version=\"1.0\"?>\r\n<TAVLO>\r\n  <VERSION>201</VERSION>\r\n</TAVLO>\r\n");

  // Once the run is finished nothing of the old files is left but the record, which holds
  // the earlier one's entries, and with no sibling product the shared uninstaller's folders
  // go too.
  ASSERT_EQ(log_->Commit(), RecordWrite::Written);
  EXPECT_EQ(FolderNames(kOld + "\\Cardsets"), std::vector<std::string>{"Mine.png"});
  EXPECT_EQ(FolderNames(kOld),
            (std::vector<std::string>{"Brazilian Portuguese (v2.1).qlf", "Brazilian Portuguese.qlf",
                                      "Cardsets", kFrench + " (v2.1).qlf", "Tavlo.dat", "Tavlo.exe",
                                      "Uninstall.dat"}));
  EXPECT_NE(ReadFileText(kOld + "\\Uninstall.dat").find("<FOLDER>" + kOld + "\\Cardsets</FOLDER>"),
            std::string::npos);
  EXPECT_FALSE(DirectoryExists(MakerCommonFolder));
}

// A run that does not finish gives version 2.1 back as it was: every file deleted or renamed,
// the old Uninstall.dat and the shared uninstaller with its folders.
TEST_F(UpgradeCleanUp, ARollbackGivesTheEarlierInstallationBack) {
  const std::vector<std::string> places = {kOld, MakerCommonFolder};
  const Snapshot before = FileSnapshot(places);
  StartRun();
  CleanUpPreviousVersion();
  log_->Rollback();
  EXPECT_EQ(Differences(before, FileSnapshot(places)), "");
}

// The shared uninstaller goes only when no sibling product can need it: a registered one, or
// one whose key cannot be read, keeps it. The keys are only read. Under WoW64 a sibling's
// 32-bit installer registered it in the 32-bit view, where 64-bit tools see it below
// Software\Wow6432Node: the program finds it there.
TEST_F(UpgradeCleanUp, KeepsTheSharedUninstallerWhileASiblingMayNeedIt) {
  const struct {
    const char* title;
    bool registered;      // Uninstall\Brackle exists
    bool unreadable;      // and nobody may read it
    bool machineView;     // written through the machine's view
    bool removed;
  } cases[] = {
      {"no sibling", false, false, false, true},
      {"a sibling registered", true, false, false, false},
      {"a sibling that cannot be told", true, true, false, false},
      {"a sibling registered, written in the machine's view", true, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    MakeDirectories(kShared);
    WriteFileText(kShared + "\\Uninstall.exe", "the maker's shared uninstaller");
    if (c.registered) RegisterSibling(c.unreadable, c.machineView);
    StartRun();
    CleanUpPreviousVersion();
    log_->journal.Commit();
    EndRun();
    EXPECT_EQ(FileExists(kShared + "\\Uninstall.exe"), !c.removed);
    EXPECT_EQ(DirectoryExists(MakerCommonFolder), !c.removed);
    RemoveSibling();
  }
}

// In the whole install the clean-up comes first: the record keeps its spelling of the old
// card-set folder, and the new version file is not deleted with the old one.
TEST_F(UpgradeCleanUp, RunsBeforeAnyFileIsExtracted) {
  setupState.showReadme = false;
  setupState.startGame = false;
  ASSERT_EQ(RunInstall(nullptr), ExitSuccess);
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
