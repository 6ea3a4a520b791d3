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

#include "common/exit_codes.h"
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
const std::string kCardGames = "C:\\Card Games";
const std::string kRootTavlo = "C:\\Tavlo";

struct SystemState {
  std::vector<std::string> drives;
  Snapshot files, keys;
};

SystemState Take(const std::vector<std::string>& drives = {"C:"}) {
  return {drives, FileSnapshot(drives, {"C:\\windows"}),
          KeySnapshot({AppPathsKey, UninstallKey, "Software\\Quindle Software"})};
}

bool Contains(const std::vector<std::string>& paths, const std::string& path) {
  for (const std::string& candidate : paths)
    if (EqualsNoCase(candidate.c_str(), path.c_str())) return true;
  return false;
}

// The system as it was, but for the expected leftovers, and for what must wait for its
// deletion at the next restart: the uninstaller's temporary copy in a temporary folder, and
// the paths atRestart.
void ExpectAsBefore(const SystemState& before, const std::vector<std::string>& leftovers,
                    const std::vector<std::string>& atRestart = {}) {
  SystemState after = Take(before.drives);
  EXPECT_EQ(Missing(after.keys, before.keys), std::vector<std::string>{});
  EXPECT_EQ(Missing(before.keys, after.keys), std::vector<std::string>{});
  EXPECT_EQ(Missing(before.files, after.files), std::vector<std::string>{});
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::vector<std::string> pending = PendingDeletions();
  std::vector<std::string> added = Missing(after.files, before.files);
  for (const std::string& line : added) {
    std::string path = PathOf(line);
    bool waits = StartsWithNoCase(path.c_str(), temp) || Contains(atRestart, path);
    bool expected = Contains(leftovers, path) || (waits && Contains(pending, path));
    EXPECT_TRUE(expected) << "left behind: " << line;
  }
  std::vector<std::string> addedPaths;
  for (const std::string& line : added) addedPaths.push_back(PathOf(line));
  for (const std::string& path : leftovers) EXPECT_TRUE(Contains(addedPaths, path)) << path;
  for (const std::string& path : atRestart) EXPECT_TRUE(Contains(pending, path)) << path;
}

// Setup.exe from its welcome page to Finish, with these choices, into destination; neither
// the readme nor the game, each of which would hold a file of the installation open.
void InstallThroughTheWizard(const wizard::Choices& choices, const std::string& destination) {
  EXPECT_EQ(InstallWithTheWizard(choices), ExitSuccess);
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
    link = ReadLink(SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" + group + "\\Uninstall Tavlo.lnk");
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
    const std::string programs = SpecialFolder(CSIDL_COMMON_PROGRAMS);
    for (const char* folder : {"Cards", "Games"}) DeleteTree(programs + "\\" + folder);
    for (const char* link : {"Tavlo.lnk", "Uninstall Tavlo.lnk"})
      DeleteFileA((programs + "\\" + link).c_str());
    for (const std::string& folder : {std::string("C:\\Games"), kEarlier, kCardGames, kRootTavlo})
      DeleteTree(folder);
    if (GetDriveTypeA("V:\\") != DRIVE_NO_ROOT_DIR) DeleteTree("V:\\Tavlo");
    RemoveSharedUninstaller();
  }
};

// Tavlo.exe of this very version in directory, named in App Paths by registered (its path
// in some form): an earlier installation that Setup finds.
void LayOutEarlierInstallation(const std::string& directory, const std::string& registered) {
  MakeDirectories(directory);
  ASSERT_TRUE(CopyFileA(StandinPath("Tavlo.exe").c_str(), (directory + "\\Tavlo.exe").c_str(),
                        FALSE));
  RegKey appPaths, entry;
  ASSERT_TRUE(appPaths.Create(HKEY_LOCAL_MACHINE, AppPathsKey));
  ASSERT_TRUE(entry.Create(appPaths.get(), ProductExeName));
  ASSERT_TRUE(entry.SetText(nullptr, registered.c_str()));
}

std::string ShortPath(const std::string& path) {
  char shortPath[MAX_PATH] = "";
  GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
  return shortPath;
}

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
  EXPECT_TRUE(FileExists(SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\Cards\\Tavlo\\Tavlo.lnk"));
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
  std::string desktopLink = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Tavlo.lnk";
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

// App Paths may name an earlier installation of this version in another form than Setup
// writes: its short name, or the doubled backslash that a Browse to a drive's root gave.
// Setup proposes its directory in the one form of every path and records every path in it,
// byte for byte as for that directory, so that the registered quiet command removes all.
TEST_F(UninstallRoundTrip, AnEarlierInstallationRegisteredInAnotherFormGoesWhole) {
  const std::string longName = kCardGames + "\\Tavlo Earlier";
  const struct {
    const char* what;
    std::string directory;
    bool shortName;
    std::string registered;  // when not by its short name
  } cases[] = {
      {"by its short name", longName, true, ""},
      {"by a drive's root and a doubled backslash", kRootTavlo, false, "C:\\\\Tavlo\\Tavlo.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SystemState before = Take();
    MakeDirectories(c.directory);
    std::string registered = c.shortName ? ShortPath(c.directory) + "\\Tavlo.exe" : c.registered;
    ASSERT_NE(registered, c.directory + "\\Tavlo.exe") << "the same form";
    LayOutEarlierInstallation(c.directory, registered);
    wizard::Choices choices;
    InstallThroughTheWizard(choices, c.directory);
    EXPECT_EQ(ReadFileText(c.directory + "\\Uninstall.dat"),
              UninstallDat(CompleteRecord(c.directory, true)));
    EXPECT_EQ(UninstallByTheQuietCommand(), 0);
    // The folder above the directory was there before Setup, and stays, with nothing left
    // in it: removing it fails otherwise.
    if (c.directory.rfind(kCardGames, 0) == 0) {
      EXPECT_TRUE(RemoveDirectoryA(kCardGames.c_str())) << "something left in " << kCardGames;
    }
    ExpectAsBefore(before, {});
  }
}

// On another volume than the temporary folder's, the running uninstaller's file cannot be
// moved out of the way: it takes a fresh name beside itself, which goes at the next restart
// with its folder, and the quiet command succeeds, saying that a restart finishes it. The
// restart deletes that name alone: a later install in the same place keeps its own
// uninstaller through it. Setup finds the directory through an earlier installation there
// (the folder picker of a fresh Wine prefix does not list a drive mapped after its start).
TEST_F(UninstallRoundTrip, OnAnotherDriveRemovedByTheQuietCommand) {
  if (GetDriveTypeA("V:\\") == DRIVE_NO_ROOT_DIR)
    GTEST_SKIP() << "no other volume as drive V: (scripts/test mounts one when it may)";
  // What this run leaves to the restart would otherwise meet a later run in the same place.
  PendingRenamesKept pending;
  SystemState before = Take({"C:", "V:"});
  LayOutEarlierInstallation("V:\\Tavlo", "V:\\Tavlo\\Tavlo.exe");
  InstallThroughTheWizard({}, "V:\\Tavlo");
  EXPECT_EQ(ReadFileText("V:\\Tavlo\\Uninstall.dat"),
            UninstallDat(CompleteRecord("V:\\Tavlo", true)));
  EXPECT_EQ(UninstallByTheQuietCommand(), ExitRestartNeeded);
  std::string aside;
  for (const std::string& path : PendingDeletions()) {
    const std::string name = path.substr(path.rfind('\\') + 1);
    if (StartsWithNoCase(path.c_str(), "V:\\Tavlo\\Tav") && name.size() > 4 &&
        EqualsNoCase(name.c_str() + name.size() - 4, ".tmp"))
      aside = path;
  }
  ASSERT_FALSE(aside.empty()) << "no fresh name beside the uninstaller waits for the restart";
  ExpectAsBefore(before, {}, {aside, "V:\\Tavlo"});
  EXPECT_FALSE(Contains(PendingDeletions(), "V:\\Tavlo\\Uninstall.exe"));

  SetupRun again("/S /D=V:\\Tavlo");
  ASSERT_EQ(again.WaitForExit(), ExitSuccess);
  ASSERT_TRUE(FileExists("V:\\Tavlo\\Uninstall.exe"));
  for (const std::string& path : PendingDeletions()) {
    EXPECT_TRUE(!StartsWithNoCase(path.c_str(), "V:\\") || EqualsNoCase(path.c_str(), aside.c_str()) ||
                EqualsNoCase(path.c_str(), "V:\\Tavlo"))
        << "the restart would delete " << path;
  }
}

// A saved game beside the game, and a folder the user made there, stay with the folder
// that holds them; everything Setup installed goes, and the quiet command tells a
// deployment tool that the uninstall succeeded. Its log names what stayed.
TEST_F(UninstallRoundTrip, TheUsersFilesInTheInstallationFolderStayAndTheUninstallSucceeds) {
  SystemState before = Take();
  InstallThroughTheWizard({}, kDest);
  const std::string saved = kDest + "\\savegame.sav", shots = kDest + "\\Screenshots";
  ASSERT_TRUE(WriteFileText(saved, "the user's"));
  MakeDirectories(shots);
  const std::string log = "C:\\uninstall.log";
  EXPECT_EQ(uninstall::RunCommand(RegistryText(UninstallKey, "Tavlo", "QuietUninstallString") +
                                  " /LOG=" + log),
            ExitSuccess);
  ExpectAsBefore(before, {kDest, saved, shots, log});
  ExpectEntriesInTheMachineView(false);
  EXPECT_EQ(ReadFileText(saved), "the user's");
  const std::string text = ReadFileText(log);
  for (const std::string& path : {saved, shots})
    EXPECT_NE(text.find("\r\nNot removed, not installed by Setup: " + path + "\r\n"),
              std::string::npos)
        << path << "\n" << text;
  EXPECT_NE(text.find("\r\nExit code 0: removed\r\n"), std::string::npos) << text;
  DeleteFileA(log.c_str());
}

// A group name that Windows stores under another name is stored as Windows stores it; the
// empty group, which the picker gives for the Programs folder itself, puts the shortcuts
// straight in it. Either way the quiet command removes them.
struct GroupCase {
  const char* name;
  const char* typed;
  const char* stored;
};

class GroupRoundTrip : public UninstallRoundTrip,
                       public testing::WithParamInterface<GroupCase> {};

TEST_P(GroupRoundTrip, TheShortcutsGoWithTheInstallation) {
  SystemState before = Take();
  wizard::Choices choices;
  choices.group = GetParam().typed;
  InstallThroughTheWizard(choices, kDest);
  const std::string stored = GetParam().stored;
  const std::string programs = SpecialFolder(CSIDL_COMMON_PROGRAMS);
  EXPECT_TRUE(FileExists((stored.empty() ? programs : programs + "\\" + stored) + "\\Tavlo.lnk"));
  EXPECT_EQ(ReadFileText(kDest + "\\Uninstall.dat"),
            UninstallDat(CompleteRecord(kDest, true, stored)));
  EXPECT_EQ(UninstallByTheQuietCommand(), 0);
  ExpectAsBefore(before, {});
}

INSTANTIATE_TEST_SUITE_P(
    Names, GroupRoundTrip,
    testing::Values(GroupCase{"TrailingDot", "Tavlo.", "Tavlo"},
                    GroupCase{"TrailingSpace", "Tavlo ", "Tavlo"}, GroupCase{"Dot", ".", ""},
                    GroupCase{"DoubledBackslash", "Games\\\\Tavlo", "Games\\Tavlo"},
                    GroupCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });
