// Round trips through the real programs: Setup.exe installs through its wizard, worked like
// a user works it; Uninstall.exe removes the installation through the "Uninstall Tavlo"
// shortcut or silently through the system's quiet command; and the system is the same as
// before Setup: the files under C: (but the system's own folder), and the registry keys of
// App Paths, Uninstall and the maker.
#include <windows.h>
#include <prsht.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "resources/ids.h"
#include "tests/flows/setup_run.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"
#include "tests/support/uninstall_driver.h"
#include "tests/support/wizard_driver.h"

namespace {

const std::string kDest = "C:\\Program Files\\Tavlo";
const std::string kEarlier = "C:\\Tavlo21";
const std::string kFrench = "Fran\xE7" "ais";  // code page 1252
// The folder tree of the system's folder picker.
constexpr int kPickerTree = 0x3741;

struct SystemState {
  Snapshot files, keys;
};

SystemState Take() {
  return {FileSnapshot({"C:"}, {"C:\\windows"}),
          KeySnapshot({AppPathsKey, UninstallKey, "Software\\Quindle Software"})};
}

std::string PathOf(const std::string& line) {
  if (!line.empty() && line.back() == '\\') return line.substr(0, line.size() - 1);
  return line.substr(0, line.rfind(", "));
}

bool Contains(const std::vector<std::string>& paths, const std::string& path) {
  for (const std::string& candidate : paths)
    if (EqualsNoCase(candidate.c_str(), path.c_str())) return true;
  return false;
}

// The system as it was, but for the expected leftovers and the uninstaller's temporary
// copy, which must wait in the temporary folder for its deletion at the next restart.
void ExpectAsBefore(const SystemState& before, const std::vector<std::string>& leftovers) {
  SystemState after = Take();
  EXPECT_EQ(Missing(after.keys, before.keys), std::vector<std::string>{});
  EXPECT_EQ(Missing(before.keys, after.keys), std::vector<std::string>{});
  EXPECT_EQ(Missing(before.files, after.files), std::vector<std::string>{});
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::vector<std::string> pending = PendingDeletions();
  std::vector<std::string> added = Missing(after.files, before.files);
  for (const std::string& line : added) {
    std::string path = PathOf(line);
    bool expected = Contains(leftovers, line) ||
                    (StartsWithNoCase(path.c_str(), temp) && Contains(pending, path));
    EXPECT_TRUE(expected) << "left behind: " << line;
  }
  for (const std::string& line : leftovers) EXPECT_TRUE(Contains(added, line)) << line;
}

struct Choices {
  std::string browseTo;  // a folder chosen with Browse; empty: the one proposed
  std::string group;     // typed into the group page; empty: the one proposed
  bool desktop = true;
};

// Chooses the folder in the destination page's picker, as a user who selects it and
// presses OK. The picker takes the selection's path in its own process's memory.
void ChooseFolder(HWND sheet, DWORD setupId, const std::string& folder) {
  wizard::Click(sheet, IDC_DESTINATION_BROWSE);
  HWND picker = driver::WaitForDialog(nullptr, kPickerTree, setupId);
  ASSERT_NE(picker, nullptr);
  Handle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, setupId));
  void* remote = VirtualAllocEx(process.get(), nullptr, folder.size() + 1,
                                MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(remote, nullptr);
  WriteProcessMemory(process.get(), remote, folder.c_str(), folder.size() + 1, nullptr);
  SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(remote));
  driver::Press(picker, IDOK);
  EXPECT_TRUE(driver::WaitForClose(picker));
  VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
}

void SetCheck(HWND sheet, int controlId, bool checked) {
  if (wizard::PageChecked(sheet, controlId) != checked) wizard::Click(sheet, controlId);
}

// Setup.exe from its welcome page to Finish, with these choices, into destination.
void InstallThroughTheWizard(const Choices& choices, const std::string& destination) {
  SetupRun setup;
  HWND sheet = wizard::WaitForSheet(setup.id());
  ASSERT_NE(sheet, nullptr);
  wizard::GoToDestination(sheet);
  if (!choices.browseTo.empty()) ChooseFolder(sheet, setup.id(), choices.browseTo);
  EXPECT_EQ(wizard::PageText(sheet, IDC_DESTINATION_DISPLAY), destination);
  wizard::Press(sheet, PSBTN_NEXT);
  ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_GROUP));
  if (!choices.group.empty()) wizard::SetPageText(sheet, IDC_GROUP_EDIT, choices.group);
  wizard::Press(sheet, PSBTN_NEXT);
  ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_DESKTOP));
  SetCheck(sheet, IDC_DESKTOP_CHECK, choices.desktop);
  wizard::Press(sheet, PSBTN_NEXT);
  ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_READY));
  // Neither the readme nor the game: each would hold a file of the installation open.
  SetCheck(sheet, IDC_READY_README, false);
  SetCheck(sheet, IDC_READY_START, false);
  wizard::Press(sheet, PSBTN_FINISH);
  EXPECT_EQ(setup.WaitForExit(), 0);
}

// The "Uninstall Tavlo" shortcut of the group, run as the shell runs it; the closing
// message.
std::string UninstallThroughTheShortcut(const std::string& group) {
  Link link;
  {
    ComInit com;
    link = ReadLink(SpecialFolder(CSIDL_PROGRAMS) + "\\" + group + "\\Uninstall Tavlo.lnk");
  }
  if (link.target.empty()) return "(no shortcut)";
  return uninstall::RemoveLikeAUser(link.target, link.workdir);
}

// The Uninstall entry's quiet command, run as the system runs it; its exit code. A window
// would wait for an answer: the command ends on its own only when none showed.
int UninstallByTheQuietCommand() {
  return uninstall::RunCommand(RegistryText(UninstallKey, "Tavlo", "QuietUninstallString"));
}

// Version 2.1 as it was left in kEarlier, with the maker's shared uninstaller, and found by
// Setup through App Paths.
void PutVersion21InPlace() {
  MakeDirectories(kEarlier + "\\Cardsets");
  for (const char* name : {"BOING.WAV", "MEEPMEEP.WAV", "OK.WAV", "RINGIN.WAV", "Tavlo.dat",
                           "Uninstall.dat", "Cardsets\\Classic.bmp", "Cardsets\\DUTCH.BMP"})
    WriteFileText(kEarlier + "\\" + name, "2.1");
  WriteFileText(kEarlier + "\\" + kFrench + ".qlf", "french");
  WriteFileText(kEarlier + "\\Brazilian Portuguese.qlf", "brazilian");
  std::string game = kEarlier + "\\Tavlo.exe";
  ASSERT_TRUE(CopyFileA(HostPath(std::string(PROBES_DIR) + "/probe_2_1.exe").c_str(),
                        game.c_str(), FALSE));
  MakeDirectories(std::string(MakerCommonFolder) + "\\Uninstall");
  WriteFileText(std::string(MakerCommonFolder) + "\\Uninstall\\Uninstall.exe", "shared");
  RegKey appPaths, key;
  ASSERT_TRUE(appPaths.Open(HKEY_LOCAL_MACHINE, AppPathsKey));
  ASSERT_TRUE(key.Create(appPaths.get(), ProductExeName));
  key.SetText(nullptr, game.c_str());
}

class UninstallRoundTrip : public testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    RemoveInstalledProduct();
    DeleteTree(SpecialFolder(CSIDL_PROGRAMS) + "\\Cards");
    DeleteTree("C:\\Games");
    DeleteTree(kEarlier);
    DeleteTree(MakerCommonFolder);
  }
};

}  // namespace

TEST_F(UninstallRoundTrip, ADefaultInstallRemovedThroughTheUninstallShortcut) {
  SystemState before = Take();
  InstallThroughTheWizard({}, kDest);
  EXPECT_EQ(UninstallThroughTheShortcut("Tavlo"),
            "Tavlo was successfully removed from your computer.");
  ExpectAsBefore(before, {});
}

TEST_F(UninstallRoundTrip, WithoutDesktopShortcutRemovedByTheQuietCommand) {
  SystemState before = Take();
  Choices choices;
  choices.desktop = false;
  InstallThroughTheWizard(choices, kDest);
  EXPECT_EQ(UninstallByTheQuietCommand(), 0);
  ExpectAsBefore(before, {});
}

TEST_F(UninstallRoundTrip, InAnotherDirectoryAndGroupRemovedThroughTheUninstallShortcut) {
  MakeDirectories("C:\\Games");  // the picker chooses among folders that exist
  SystemState before = Take();
  Choices choices;
  choices.browseTo = "C:\\Games";
  choices.group = "Cards\\Tavlo";
  InstallThroughTheWizard(choices, "C:\\Games\\Tavlo");
  EXPECT_TRUE(FileExists(SpecialFolder(CSIDL_PROGRAMS) + "\\Cards\\Tavlo\\Tavlo.lnk"));
  EXPECT_EQ(UninstallThroughTheShortcut("Cards\\Tavlo"),
            "Tavlo was successfully removed from your computer.");
  ExpectAsBefore(before, {});
}

TEST_F(UninstallRoundTrip, AReinstallWithItsMergedRecordRemovedByTheQuietCommand) {
  SystemState before = Take();
  Choices choices;
  choices.desktop = false;
  InstallThroughTheWizard(choices, kDest);
  choices.desktop = true;
  InstallThroughTheWizard(choices, kDest);
  // The second run's new entry follows all of the first run's.
  std::string desktopLink = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Tavlo.lnk";
  EXPECT_NE(ReadFileText(kDest + "\\Uninstall.dat")
                .find("</UNINSTKEY>\r\n  <FILE>" + desktopLink + "</FILE>\r\n</UNINSTALL>"),
            std::string::npos);
  EXPECT_EQ(UninstallByTheQuietCommand(), 0);
  ExpectAsBefore(before, {});
}

// The upgrade renames the two language files of 2.1 and nothing records their new names:
// they stay, with the folder that holds them, and the closing message names them. The rest
// of 2.1 (its files, its App Paths entry, the maker's shared uninstaller) went with the
// upgrade or with the uninstall.
TEST_F(UninstallRoundTrip, AnUpgradeOverVersion21LeavesOnlyTheRenamedLanguageFiles) {
  SystemState before = Take();
  PutVersion21InPlace();
  InstallThroughTheWizard({}, kEarlier);
  std::string message = UninstallThroughTheShortcut("Tavlo");
  const std::string french = kEarlier + "\\" + kFrench + " (v2.1).qlf";
  const std::string brazilian = kEarlier + "\\Brazilian Portuguese (v2.1).qlf";
  EXPECT_NE(message.find("\n" + french), std::string::npos) << message;
  EXPECT_NE(message.find("\n" + brazilian), std::string::npos) << message;
  EXPECT_NE(message.find("\n\nThe folder " + kEarlier + " still holds them."), std::string::npos)
      << message;
  ExpectAsBefore(before, {kEarlier + "\\", french + ", 6", brazilian + ", 9"});
}
