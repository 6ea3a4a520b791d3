// The whole install sequence in a fresh state: real registry, files and shell links of the
// Wine prefix, the real progress window, and a driver thread that cancels like a user.
#include "install/install.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "install/cleanup.h"
#include "progress/progress.h"
#include "resources/ids.h"
#include "setup/catalogue.h"
#include "setup/state.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/install_fixture.h"
#include "tests/support/system.h"

namespace {

const std::string kDest = "C:\\Program Files\\Tavlo";
const std::string kClosing = "\n\nInstallation will be terminated.";

// Presses the progress window's Cancel once its status line shows a text starting with
// statusPrefix, and confirms with Exit Setup. Reading the status waits for the install's
// next report of progress, so the press lands while that phase runs.
std::thread CancelWhenStatus(std::string statusPrefix) {
  return std::thread([statusPrefix] {
    HWND progress = driver::WaitForDialog("Tavlo Installation", IDC_PROGRESS_CANCEL);
    while (progress != nullptr && IsWindow(progress)) {
      if (driver::ControlText(progress, IDC_PROGRESS_STATUS).rfind(statusPrefix, 0) == 0) {
        driver::Press(progress, IDC_PROGRESS_CANCEL);
        HWND question = driver::WaitForDialog("Tavlo Installation", IDC_CONFIRM_CANCEL_TEXT);
        if (question != nullptr) driver::Press(question, IDC_WARNING_OTHER);  // Exit Setup
        return;
      }
      Sleep(1);
    }
  });
}

// Answers the next error box with OK and keeps its text.
std::thread AnswerErrorBox(std::string& text) {
  return std::thread([&text] {
    HWND box = driver::WaitForWindow(driver::DialogClass, "Error");
    if (box == nullptr) return;
    text = driver::ControlText(box, driver::MessageBoxTextId);
    driver::Press(box, IDOK);
  });
}

class InstallSequence : public InstallFixture {
 protected:
  InstallSequence() : InstallFixture(kDest) {}
  void SetUp() override {
    InstallFixture::SetUp();
    CleanSystem();
    setupState.showReadme = false;  // the launches have a test of their own
    setupState.startGame = false;
    FindReadmeRow();
  }
  void TearDown() override {
    CleanSystem();
    InstallFixture::TearDown();
  }
  void CleanSystem() { RemoveInstalledProduct(); }
  // What a complete first install into kDest records, in the order Uninstall.dat lists it.
  UninstallEntries CompleteRecord(bool desktop) const {
    UninstallEntries entries = {{"APPNAME", "Tavlo"}};
    std::vector<std::string> folders = {kDest};
    for (int row = 0; row < FileTableCount; ++row)
      if (FileTable[row].flags & FlagInstall) {
        std::string name = FileTable[row].name;
        entries.push_back({"FILE", kDest + "\\" + name});
        size_t slash = name.find('\\');
        std::string folder = kDest + "\\" + name.substr(0, slash);
        if (slash != std::string::npos && folders.back() != folder) folders.push_back(folder);
      }
    for (const char* name : {"Uninstall.exe", "Tavlo.dat", "Uninstall.dat"})
      entries.push_back({"FILE", kDest + "\\" + name});
    entries.push_back({"FILE", programs_ + "\\Tavlo\\Tavlo.lnk"});
    entries.push_back({"FILE", programs_ + "\\Tavlo\\Uninstall Tavlo.lnk"});
    if (desktop) entries.push_back({"FILE", desktop_ + "\\Tavlo.lnk"});
    for (const std::string& folder : folders) entries.push_back({"FOLDER", folder});
    entries.push_back({"FOLDER", programs_ + "\\Tavlo"});
    entries.push_back({"APPKEY", "Tavlo.exe"});
    entries.push_back({"UNINSTKEY", "Tavlo"});
    return entries;
  }
  // Nothing of a cancelled first run is left but its Uninstall entry, once written.
  void ExpectNothingLeft() {
    EXPECT_FALSE(DirectoryExists(kDest));
    EXPECT_FALSE(DirectoryExists(programs_ + "\\Tavlo"));
    EXPECT_FALSE(FileExists(desktop_ + "\\Tavlo.lnk"));
    EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
  }

  const std::string programs_ = SpecialFolder(CSIDL_PROGRAMS);
  const std::string desktop_ = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
};

}  // namespace

TEST_F(InstallSequence, TotalsCountEveryExtractedByteAndEveryStep) {
  Progress progress(nullptr);
  SetProgressTotals(progress);
  EXPECT_EQ(progress.bytesTotal, 3287481);
  EXPECT_EQ(progress.stepsTotal, 4);  // two group shortcuts, the desktop's, App Paths
  setupState.desktopShortcut = false;
  SetProgressTotals(progress);
  EXPECT_EQ(progress.stepsTotal, 3);
}

TEST_F(InstallSequence, AFreshInstallPutsEverythingInPlaceAndRecordsIt) {
  ASSERT_TRUE(RunInstall(nullptr));

  for (int row = 0; row < FileTableCount; ++row) {
    if (!(FileTable[row].flags & FlagsWithPayload)) continue;
    EXPECT_EQ(ReadFileText(kDest + "\\" + FileTable[row].name), ReadFileText(StandinPath(FileTable[row].name)))
        << FileTable[row].name;
  }
  EXPECT_EQ(ReadFileText(kDest + "\\Uninstall.dat"), UninstallDat(CompleteRecord(true)));

  EXPECT_EQ(RegistryText(AppPathsKey, "Tavlo.exe", nullptr), kDest + "\\Tavlo.exe");
  EXPECT_EQ(RegistryText(AppPathsKey, "Tavlo.exe", "Path"), kDest);
  DWORD size = 0;
  EXPECT_EQ(RegistryText(UninstallKey, "Tavlo", "DisplayName", &size), "Tavlo");
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(RegistryText(UninstallKey, "Tavlo", "UninstallString"),
            "\"" + kDest + "\\Uninstall.exe\"");
  EXPECT_EQ(RegistryText(UninstallKey, "Tavlo", "QuietUninstallString"),
            "\"" + kDest + "\\Uninstall.exe\" /S");

  const struct {
    std::string link, target, description;
  } links[] = {
      {programs_ + "\\Tavlo\\Tavlo.lnk", kDest + "\\Tavlo.exe", "Tavlo"},
      {programs_ + "\\Tavlo\\Uninstall Tavlo.lnk", kDest + "\\Uninstall.exe", "Uninstall Tavlo"},
      {desktop_ + "\\Tavlo.lnk", kDest + "\\Tavlo.exe", "Tavlo"},
  };
  ComInit com;
  for (const auto& expected : links) {
    SCOPED_TRACE(expected.link);
    Link link = ReadLink(expected.link);
    EXPECT_TRUE(EqualsNoCase(link.target.c_str(), expected.target.c_str())) << link.target;
    EXPECT_EQ(link.workdir, kDest);
    EXPECT_EQ(link.description, expected.description);
  }
}

TEST_F(InstallSequence, ReinstallingKeepsTheEarlierRecordAndAppendsTheNewEntries) {
  setupState.desktopShortcut = false;
  ASSERT_TRUE(RunInstall(nullptr));
  setupState.desktopShortcut = true;
  ASSERT_TRUE(RunInstall(nullptr));
  UninstallEntries expected = CompleteRecord(false);
  expected.push_back({"FILE", desktop_ + "\\Tavlo.lnk"});
  EXPECT_EQ(ReadFileText(kDest + "\\Uninstall.dat"), UninstallDat(expected));
}

TEST_F(InstallSequence, ACancelLeavesNothingOfTheRunButItsUninstallEntry) {
  const struct {
    const char* status;       // the phase the Cancel comes in
    bool uninstallKeyWritten;
  } cases[] = {
      {"Copying Tavlo.exe", false},
      {"Copying Sounds\\", false},
      {"Creating icons", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    StartFreshState();
    setupState.showReadme = false;
    std::thread cancel = CancelWhenStatus(c.status);
    EXPECT_TRUE(RunInstall(nullptr));
    cancel.join();
    EXPECT_TRUE(setupState.cancelRequested);
    ExpectNothingLeft();
    EXPECT_EQ(KeyExists(UninstallKey, "Tavlo"), c.uninstallKeyWritten);
    CleanSystem();
  }
}

TEST_F(InstallSequence, AFailedStepStopsTheInstallAndCommitsWhatItRecorded) {
  setupState.startGame = true;  // a failed install starts nothing
  // A folder where English.chm should go: the second file cannot be created.
  MakeDirectories(kDest + "\\English.chm");
  std::string box;
  std::thread answer = AnswerErrorBox(box);
  EXPECT_FALSE(RunInstall(nullptr));
  answer.join();
  EXPECT_EQ(box, "Can't create file " + kDest + "\\English.chm" + kClosing);
  EXPECT_EQ(driver::WaitForWindow("TavloGame", nullptr, driver::AnyProcess, 1000), nullptr);
  EXPECT_FALSE(FileExists(kDest + "\\Uninstall.exe"));
  EXPECT_FALSE(KeyExists(UninstallKey, "Tavlo"));
  EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
  EXPECT_FALSE(DirectoryExists(programs_ + "\\Tavlo"));
  EXPECT_EQ(ReadFileText(kDest + "\\Uninstall.dat"),
            UninstallDat({{"APPNAME", "Tavlo"},
                 {"FILE", kDest + "\\Tavlo.exe"},
                 {"FOLDER", kDest},
                 {"FOLDER", "C:"},
                 {"FOLDER", "C:\\Program Files"}}));
}

TEST_F(InstallSequence, AShortcutThatCannotBeSavedStopsTheInstall) {
  CopyText(setupState.programGroup, "Cards|Games");  // no such name can exist
  std::string box;
  std::thread answer = AnswerErrorBox(box);
  EXPECT_FALSE(RunInstall(nullptr));
  answer.join();
  EXPECT_EQ(box, "Failed to create shortcut icon" + kClosing);
  EXPECT_TRUE(KeyExists(AppPathsKey, "Tavlo.exe"));
  EXPECT_FALSE(FileExists(desktop_ + "\\Tavlo.lnk"));
  std::string record = ReadFileText(kDest + "\\Uninstall.dat");
  EXPECT_NE(record.find("<APPKEY>Tavlo.exe</APPKEY>"), std::string::npos);
  EXPECT_EQ(record.find(".lnk"), std::string::npos);
}

// Without its Uninstall key the system cannot take the entry: the install stops after
// extracting the uninstaller.
TEST_F(InstallSequence, ARegistryFailureStopsTheInstall) {
  RegKey software, backup;
  ASSERT_TRUE(software.Open(HKEY_LOCAL_MACHINE, "Software"));
  ASSERT_TRUE(backup.Create(software.get(), "TavloTestBackup"));
  ASSERT_EQ(RegCopyTreeA(HKEY_LOCAL_MACHINE, UninstallKey, backup.get()), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, UninstallKey), ERROR_SUCCESS);

  std::string box;
  std::thread answer = AnswerErrorBox(box);
  bool result = RunInstall(nullptr);
  answer.join();

  RegKey restored;
  ASSERT_TRUE(restored.Create(HKEY_LOCAL_MACHINE, UninstallKey));
  EXPECT_EQ(RegCopyTreeA(backup.get(), nullptr, restored.get()), ERROR_SUCCESS);
  backup.Close();
  RegDeleteTreeA(software.get(), "TavloTestBackup");
  RegDeleteKeyA(software.get(), "TavloTestBackup");

  EXPECT_FALSE(result);
  EXPECT_EQ(box, "Error while updating the Registry" + kClosing);
  EXPECT_TRUE(FileExists(kDest + "\\Uninstall.exe"));
  EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
  EXPECT_FALSE(DirectoryExists(programs_ + "\\Tavlo"));
  EXPECT_NE(ReadFileText(kDest + "\\Uninstall.dat").find("Uninstall.exe</FILE>"), std::string::npos);
}

TEST_F(InstallSequence, CleansUpOnlyOverMajorVersionTwoInTheSameDirectory) {
  const struct {
    uint32_t versionMS;
    const char* installedDir;
    bool earlier;
    bool cleanUp;
  } cases[] = {
      {0x00020001, "C:\\Games\\Tavlo", true, true},
      {0x00020001, "c:\\GAMES\\tavlo", true, true},
      {0x00020001, "C:\\Games\\Tavlo2", true, false},
      {0x00010005, "C:\\Games\\Tavlo", true, false},
      {0x00030000, "C:\\Games\\Tavlo", true, false},
      {0x00020001, "C:\\Games\\Tavlo", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.installedDir);
    CopyText(setupState.destinationDir, "C:\\Games\\Tavlo");
    CopyText(setupState.installedDir, c.installedDir);
    setupState.installedVersionMS = c.versionMS;
    setupState.earlierInstalled = c.earlier;
    EXPECT_EQ(ShouldCleanUpPreviousVersion(), c.cleanUp);
  }
}
