// The whole install sequence in a fresh state: real registry, files and shell links of the
// Wine prefix, the real progress window, and a driver thread that cancels like a user.
#include "setup/install/install.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/exit_codes.h"
#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "resources/ids.h"
#include "setup/catalogue.h"
#include "setup/install/cleanup.h"
#include "setup/progress/progress.h"
#include "setup/state.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/install_fixture.h"
#include "tests/support/system.h"

namespace {

const std::string kDest = "C:\\Program Files\\Tavlo";
const std::string kClosing = "\n\nInstallation will be terminated.";

class InstallSequence : public InstallFixture {
 protected:
  InstallSequence() : InstallFixture(kDest) {}
  void SetUp() override {
    InstallFixture::SetUp();
    CleanSystem();
    setupState.showReadme = false;  // the launches have a test of their own
    setupState.startGame = false;
    FindReadmeRow();
    EstimateInstallSize();  // as the entry point does before the wizard
  }
  void TearDown() override {
    CleanSystem();
    InstallFixture::TearDown();
  }
  void CleanSystem() { RemoveInstalledProduct(); }
  // Nothing of a first run that did not finish is left.
  void ExpectNothingLeft() {
    EXPECT_FALSE(DirectoryExists(kDest));
    EXPECT_FALSE(DirectoryExists(programs_ + "\\Tavlo"));
    EXPECT_FALSE(FileExists(desktop_ + "\\Tavlo.lnk"));
    EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
    EXPECT_FALSE(KeyExists(UninstallKey, "Tavlo"));
  }

  const std::string programs_ = SpecialFolder(CSIDL_COMMON_PROGRAMS);
  const std::string desktop_ = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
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
  ASSERT_EQ(RunInstall(nullptr), ExitSuccess);

  for (int row = 0; row < FileTableCount; ++row) {
    if (!(FileTable[row].flags & FlagsWithPayload)) continue;
    EXPECT_EQ(ReadFileText(kDest + "\\" + FileTable[row].name), ReadFileText(StandinPath(FileTable[row].name)))
        << FileTable[row].name;
  }
  EXPECT_EQ(ReadFileText(kDest + "\\Uninstall.dat"), UninstallDat(CompleteRecord(kDest, true)));

  EXPECT_EQ(RegistryText(AppPathsKey, "Tavlo.exe", nullptr), kDest + "\\Tavlo.exe");
  EXPECT_EQ(RegistryText(AppPathsKey, "Tavlo.exe", "Path"), kDest);
  DWORD size = 0;
  EXPECT_EQ(RegistryText(UninstallKey, "Tavlo", "DisplayName", &size), "Tavlo");
  EXPECT_EQ(size, 6u);
  // What the system's list of programs shows.
  const struct {
    const char* name;
    std::string value;
  } values[] = {
      {"UninstallString", "\"" + kDest + "\\Uninstall.exe\""},
      {"QuietUninstallString", "\"" + kDest + "\\Uninstall.exe\" /S"},
      {"DisplayVersion", "3.0.57"},
      {"Publisher", "Quindle Software"},
      {"DisplayIcon", kDest + "\\Tavlo.exe"},
      {"InstallLocation", kDest},
  };
  for (const auto& value : values)
    EXPECT_EQ(RegistryText(UninstallKey, "Tavlo", value.name), value.value) << value.name;
  // 3,944,940 bytes of estimate, in KB rounded up.
  const struct {
    const char* name;
    DWORD value;
  } numbers[] = {{"EstimatedSize", 3853}, {"NoModify", 1}, {"NoRepair", 1}};
  for (const auto& number : numbers)
    EXPECT_EQ(RegistryNumber(UninstallKey, "Tavlo", number.name), number.value) << number.name;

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
  ASSERT_EQ(RunInstall(nullptr), ExitSuccess);
  setupState.desktopShortcut = true;
  ASSERT_EQ(RunInstall(nullptr), ExitSuccess);
  UninstallEntries expected = CompleteRecord(kDest, false);
  expected.push_back({"FILE", desktop_ + "\\Tavlo.lnk"});
  EXPECT_EQ(ReadFileText(kDest + "\\Uninstall.dat"), UninstallDat(expected));
}

// The record lists what the run wrote and what an earlier record of Tavlo's listed, nothing
// else. In a folder that holds the user's Tavlo.dat and a file named Uninstall.dat that is
// no record, both stay theirs: the one where it is, the other under a new name beside it,
// and neither is recorded, so that no uninstall removes them. A Tavlo.dat that an earlier
// record listed (the game wrote it since) is the installation's still.
TEST_F(InstallSequence, TheUsersFilesOfTheRecordsNamesStayOutOfTheRecord) {
  MakeDirectories(kDest);
  ASSERT_TRUE(WriteFileText(kDest + "\\Tavlo.dat", "the user's"));
  ASSERT_TRUE(WriteFileText(kDest + "\\Uninstall.dat", "a list of the user's, no record"));
  ASSERT_EQ(RunInstall(nullptr), ExitSuccess);
  EXPECT_EQ(ReadFileText(kDest + "\\Tavlo.dat"), "the user's");
  EXPECT_EQ(ReadFileText(kDest + "\\Uninstall (earlier 1).dat"), "a list of the user's, no record");
  UninstallEntries expected;
  // Nor is the folder, which was the user's before the run.
  for (const auto& entry : CompleteRecord(kDest, true))
    if (entry.second != kDest + "\\Tavlo.dat" && entry.second != kDest) expected.push_back(entry);
  const std::string record = ReadFileText(kDest + "\\Uninstall.dat");
  EXPECT_EQ(record, UninstallDat(expected));

  // Over an earlier record that lists it, as a first install into an empty folder does.
  DeleteFileA((kDest + "\\Uninstall (earlier 1).dat").c_str());
  ASSERT_TRUE(WriteFileText(kDest + "\\Uninstall.dat",
                            UninstallDat({{"APPNAME", "Tavlo"}, {"FILE", kDest + "\\Tavlo.dat"}})));
  ASSERT_EQ(RunInstall(nullptr), ExitSuccess);
  EXPECT_EQ(ReadFileText(kDest + "\\Tavlo.dat"), "the user's");
  EXPECT_NE(ReadFileText(kDest + "\\Uninstall.dat").find("<FILE>" + kDest + "\\Tavlo.dat</FILE>"),
            std::string::npos);
}

TEST_F(InstallSequence, ACancelLeavesNothingOfTheRun) {
  // "Copying ": whichever file the driver sees first. It reads the status only when the
  // install serves its queue, and a small first file can be done before it looks.
  for (const char* status : {"Copying ", "Copying Sounds\\", "Creating icons"}) {
    SCOPED_TRACE(status);
    StartFreshState();
    setupState.showReadme = false;
    std::thread cancel = driver::CancelInstallWhenStatus(status);
    EXPECT_EQ(RunInstall(nullptr), ExitUserCancelled);
    cancel.join();
    EXPECT_TRUE(setupState.cancelRequested);
    ExpectNothingLeft();
    CleanSystem();
  }
}

// A step that fails shows its error box and the whole run is undone: the folder the user
// made beforehand stays, and nothing is started.
TEST_F(InstallSequence, AFailedStepRollsTheWholeRunBack) {
  setupState.startGame = true;
  // A folder where English.chm should go: the second file cannot be created.
  MakeDirectories(kDest + "\\English.chm");
  std::vector<std::string> boxes;
  std::thread answer = driver::AnswerErrorBoxes(boxes);
  EXPECT_EQ(RunInstall(nullptr), ExitFailed);
  answer.join();
  EXPECT_EQ(boxes, std::vector<std::string>{"Can't create file " + kDest + "\\English.chm" + kClosing});
  EXPECT_EQ(driver::WaitForWindow("TavloGame", nullptr, driver::AnyProcess, 1000), nullptr);
  EXPECT_FALSE(FileExists(kDest + "\\Tavlo.exe"));
  EXPECT_FALSE(FileExists(kDest + "\\Uninstall.dat"));
  EXPECT_TRUE(DirectoryExists(kDest + "\\English.chm"));
  EXPECT_FALSE(KeyExists(UninstallKey, "Tavlo"));
  EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
}

TEST_F(InstallSequence, AShortcutThatCannotBeSavedRollsTheRunBack) {
  CopyText(setupState.programGroup, "Cards|Games");  // no such name can exist
  std::vector<std::string> boxes;
  std::thread answer = driver::AnswerErrorBoxes(boxes);
  EXPECT_EQ(RunInstall(nullptr), ExitFailed);
  answer.join();
  EXPECT_EQ(boxes, std::vector<std::string>{"Failed to create shortcut icon" + kClosing});
  ExpectNothingLeft();
}

// Without its Uninstall key the system cannot take the entry: the run stops after
// extracting the uninstaller, and is undone.
TEST_F(InstallSequence, ARegistryFailureRollsTheRunBack) {
  RegKey software, backup;
  ASSERT_TRUE(software.Open(HKEY_LOCAL_MACHINE, "Software"));
  ASSERT_TRUE(backup.Create(software.get(), "TavloTestBackup"));
  ASSERT_EQ(RegCopyTreeA(HKEY_LOCAL_MACHINE, UninstallKey, backup.get()), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, UninstallKey), ERROR_SUCCESS);

  std::vector<std::string> boxes;
  std::thread answer = driver::AnswerErrorBoxes(boxes);
  int result = RunInstall(nullptr);
  answer.join();

  RegKey restored;
  ASSERT_TRUE(restored.Create(HKEY_LOCAL_MACHINE, UninstallKey));
  EXPECT_EQ(RegCopyTreeA(backup.get(), nullptr, restored.get()), ERROR_SUCCESS);
  backup.Close();
  RegDeleteTreeA(software.get(), "TavloTestBackup");
  RegDeleteKeyA(software.get(), "TavloTestBackup");

  EXPECT_EQ(result, ExitFailed);
  EXPECT_EQ(boxes, std::vector<std::string>{"Error while updating the Registry" + kClosing});
  ExpectNothingLeft();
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
