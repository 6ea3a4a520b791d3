// Round trips through the real programs: Setup.exe installs through its wizard, worked like
// a user works it; Uninstall.exe removes the installation through the "Uninstall Tavlo"
// shortcut or silently through the system's quiet command; and the system is the same as
// before Setup: the files under C: (but the system's own folder), and the registry keys of
// App Paths, Uninstall and the maker.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "tests/flows/setup_run.h"
#include "tests/support/driver.h"
#include "tests/support/earlier_version.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/registry_view.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"
#include "tests/support/uninstall_driver.h"
#include "tests/support/wizard_driver.h"

namespace {

const std::string kDest = "C:\\Program Files\\Tavlo";
const std::string kEarlier = "C:\\Tavlo21";
const std::string kFrench = "Fran\xE7" "ais";  // code page 1252

struct SystemState {
  Snapshot files, keys;
};

SystemState Take() {
  return {FileSnapshot({"C:"}, {"C:\\windows"}),
          KeySnapshot({AppPathsKey, UninstallKey, "Software\\Quindle Software"})};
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
    bool expected = Contains(leftovers, path) ||
                    (StartsWithNoCase(path.c_str(), temp) && Contains(pending, path));
    EXPECT_TRUE(expected) << "left behind: " << line;
  }
  std::vector<std::string> addedPaths;
  for (const std::string& line : added) addedPaths.push_back(PathOf(line));
  for (const std::string& path : leftovers) EXPECT_TRUE(Contains(addedPaths, path)) << path;
}

// Setup.exe from its welcome page to Finish, with these choices, into destination; neither
// the readme nor the game, each of which would hold a file of the installation open.
void InstallThroughTheWizard(wizard::Choices choices, const std::string& destination) {
  SetupRun setup;
  HWND sheet = wizard::WaitForSheet(setup.id());
  ASSERT_NE(sheet, nullptr);
  choices.readmeAndGame = false;
  wizard::WalkToFinish(sheet, setup.id(), choices);
  EXPECT_EQ(setup.WaitForExit(), 0);
  EXPECT_TRUE(FileExists(destination + "\\Uninstall.dat")) << destination;
}

// The product's entries as the machine's own tools find them, there or gone: under WoW64
// the Uninstall entry in the 32-bit view (below Software\Wow6432Node), none in the 64-bit
// view, and the App Paths entry in the one key of both views. Elsewhere there is one view.
void ExpectEntriesInTheMachineView(bool there) {
  const std::string uninstall = MachineViewKey(UninstallKey);
  EXPECT_EQ(KeyExists(uninstall.c_str(), ProductName, MachineView), there) << uninstall;
  if (there) {
    EXPECT_EQ(RegistryText(uninstall.c_str(), ProductName, "DisplayName", nullptr, MachineView),
              ProductName);
  }
  EXPECT_EQ(KeyExists(AppPathsKey, ProductExeName, MachineView), there);
  if (UnderWow64()) {
    EXPECT_FALSE(KeyExists(UninstallKey, ProductName, MachineView)) << "in the 64-bit view";
  }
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

class UninstallRoundTrip : public testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    RemoveInstalledProduct();
    DeleteTree(SpecialFolder(CSIDL_PROGRAMS) + "\\Cards");
    DeleteTree("C:\\Games");
    DeleteTree(kEarlier);
    RemoveSharedUninstaller();
  }
};

}  // namespace

TEST_F(UninstallRoundTrip, ADefaultInstallRemovedThroughTheUninstallShortcut) {
  SystemState before = Take();
  InstallThroughTheWizard({}, kDest);
  ExpectEntriesInTheMachineView(true);
  EXPECT_EQ(UninstallThroughTheShortcut("Tavlo"),
            "Tavlo was successfully removed from your computer.");
  ExpectAsBefore(before, {});
  ExpectEntriesInTheMachineView(false);
}

TEST_F(UninstallRoundTrip, WithoutDesktopShortcutRemovedByTheQuietCommand) {
  SystemState before = Take();
  wizard::Choices choices;
  choices.desktopShortcut = false;
  InstallThroughTheWizard(choices, kDest);
  EXPECT_EQ(UninstallByTheQuietCommand(), 0);
  ExpectAsBefore(before, {});
}

TEST_F(UninstallRoundTrip, InAnotherDirectoryAndGroupRemovedThroughTheUninstallShortcut) {
  MakeDirectories("C:\\Games");  // the picker chooses among folders that exist
  SystemState before = Take();
  wizard::Choices choices;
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
  wizard::Choices choices;
  choices.desktopShortcut = false;
  InstallThroughTheWizard(choices, kDest);
  choices.desktopShortcut = true;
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
  LayOutVersion21(kEarlier, HostPath(std::string(PROBES_DIR) + "/probe_2_1.exe"), true);
  InstallThroughTheWizard({}, kEarlier);
  std::string message = UninstallThroughTheShortcut("Tavlo");
  const std::string french = kEarlier + "\\" + kFrench + " (v2.1).qlf";
  const std::string brazilian = kEarlier + "\\Brazilian Portuguese (v2.1).qlf";
  EXPECT_NE(message.find("\n" + french), std::string::npos) << message;
  EXPECT_NE(message.find("\n" + brazilian), std::string::npos) << message;
  EXPECT_NE(message.find("\n\nThe folder " + kEarlier + " still holds them."), std::string::npos)
      << message;
  ExpectAsBefore(before, {kEarlier, french, brazilian});
}
