// The built Setup.exe started with switches, as an administrator or a package manager starts
// it: /S and /P install without a person, each refusal and failure ends with its own code and
// leaves the machine as it was, and /LOG= tells the run from its first line to its last.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/exit_codes.h"
#include "common/owners.h"
#include "common/product.h"
#include "resources/ids.h"
#include "setup/catalogue.h"
#include "tests/flows/setup_run.h"
#include "tests/support/driver.h"
#include "tests/support/earlier_version.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/program_run.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"
#include "tests/support/uninstall_driver.h"
#include "tests/support/wizard_driver.h"

namespace {

const std::string kDefault = "C:\\Program Files\\Tavlo";
const std::string kRoot = "C:\\FlowTest";
const std::string kSpaced = kRoot + "\\My Games\\Tavlo 3";
const std::string kEarlier = kRoot + "\\Earlier";
const std::string kLog = kRoot + "\\Logs\\setup.log";

std::string Probe(const char* name) {
  return HostPath(std::string(PROBES_DIR) + "/probe_" + name + ".exe");
}

// Runs Setup.exe with the arguments to its end; its exit code.
int RunSetup(const std::string& arguments) {
  SetupRun setup(arguments);
  return setup.WaitForExit();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& candidate : lines)
    if (candidate == line) return true;
  return false;
}

// Everything an install leaves, with Uninstall.dat byte for byte (its hash is in the file
// snapshot) and the shortcuts by what they start: a link's bytes hold its target's file
// times, which differ from one install to the next.
Snapshot Installation(const std::string& destination, const std::string& group) {
  Snapshot lines;
  for (const std::string& line : InstallSnapshot({destination})) {
    std::string path = PathOf(line);
    bool link = path.size() > 4 && path.compare(path.size() - 4, 4, ".lnk") == 0;
    lines.insert(link ? path : line);
  }
  ComInit com;
  for (const std::string& link : {SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" + group + "\\Tavlo.lnk",
                                  SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Tavlo.lnk"}) {
    Link target = ReadLink(link);
    lines.insert(link + " -> " + target.target + " in " + target.workdir);
  }
  return lines;
}

class UnattendedFlow : public testing::Test {
 protected:
  void SetUp() override {
    Clean();
    MakeDirectories(kRoot + "\\Logs");
  }
  void TearDown() override { Clean(); }
  static void Clean() {
    RemoveInstalledProduct();
    DeleteTree(kRoot);
    DeleteTree(SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\Cards");
  }
};

}  // namespace

// The wizard walked with its defaults (but for the launches, which install nothing) and /S
// leave the same files, keys, shortcuts and Uninstall.dat.
TEST_F(UnattendedFlow, SilentGivesExactlyWhatTheWizardsDefaultsGive) {
  ASSERT_EQ(InstallWithTheWizard(), ExitSuccess);
  const Snapshot byWizard = Installation(kDefault, "Tavlo");
  const std::string record = ReadFileText(kDefault + "\\Uninstall.dat");
  Clean();
  EXPECT_EQ(RunSetup("/S"), ExitSuccess);
  EXPECT_EQ(Differences(byWizard, Installation(kDefault, "Tavlo")), "");
  EXPECT_EQ(ReadFileText(kDefault + "\\Uninstall.dat"), record);
  EXPECT_EQ(record, UninstallDat(CompleteRecord(kDefault, true)));
  // Neither the readme nor the game.
  EXPECT_EQ(driver::WaitForWindow("TavloGame", nullptr, driver::AnyProcess, 500), nullptr);
  EXPECT_EQ(driver::WaitForWindow("Notepad", nullptr, driver::AnyProcess, 100), nullptr);
}

// The destination and the group are taken in the form Windows stores them, as from the
// wizard: a destination by its short name is installed and recorded by its long one.
TEST_F(UnattendedFlow, EachSwitchShapesTheInstallation) {
  MakeDirectories(kRoot + "\\My Games");
  char shortGames[MAX_PATH] = "";
  GetShortPathNameA((kRoot + "\\My Games").c_str(), shortGames, sizeof shortGames);
  const struct {
    const char* arguments;
    std::string given;  // after /D=; empty: the destination
    std::string destination;
    std::string group;
    bool desktop;
  } cases[] = {
      {"/S /D=", "", kSpaced, "Tavlo", true},
      {"/p \"/GROUP=Cards\\Tavlo\" /NODESKTOP /D=", "", kSpaced, "Cards\\Tavlo", false},
      {"/S /group=Cards\\Tavlo /nodesktop", "", kDefault, "Cards\\Tavlo", false},
      {"/S /GROUP=Cards\\\\Tavlo. /D=", std::string(shortGames) + "\\Tavlo 3", kSpaced,
       "Cards\\Tavlo", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    MakeDirectories(kRoot + "\\My Games");  // its short name is made from its long one
    std::string arguments = c.arguments;
    if (arguments.back() == '=') arguments += c.given.empty() ? c.destination : c.given;
    EXPECT_EQ(RunSetup(arguments), ExitSuccess);
    EXPECT_EQ(ReadFileText(c.destination + "\\Tavlo.exe"), ReadFileText(StandinPath("Tavlo.exe")));
    EXPECT_EQ(RegistryText(AppPathsKey, ProductExeName, nullptr), c.destination + "\\Tavlo.exe");
    const std::string group = SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" + c.group;
    EXPECT_TRUE(FileExists(group + "\\Tavlo.lnk"));
    EXPECT_TRUE(FileExists(group + "\\Uninstall Tavlo.lnk"));
    EXPECT_EQ(FileExists(SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Tavlo.lnk"), c.desktop);
    std::string record = ReadFileText(c.destination + "\\Uninstall.dat");
    EXPECT_NE(record.find("<FOLDER>" + group + "</FOLDER>"), std::string::npos) << record;
    EXPECT_NE(record.find("<FILE>" + c.destination + "\\Tavlo.exe</FILE>"), std::string::npos);
    Clean();
  }
}

// An earlier installation is upgraded where it is, unless /D= names another place.
TEST_F(UnattendedFlow, AnEarlierInstallationElsewhereGivesWayToD) {
  RegisterEarlierGame(kEarlier, StandinPath("Tavlo.exe"));
  EXPECT_EQ(RunSetup("/S /LOG=" + kLog + " /D=" + kSpaced), ExitSuccess);
  EXPECT_TRUE(FileExists(kSpaced + "\\Uninstall.dat"));
  EXPECT_FALSE(FileExists(kEarlier + "\\Uninstall.dat"));
  std::vector<std::string> log = Lines(ReadFileText(kLog));
  EXPECT_TRUE(HasLine(log, "Question: an earlier installation is in " + kEarlier +
                               "; install in " + kSpaced + " all the same? Answer: continue"))
      << ReadFileText(kLog);
  RemoveInstalledProduct();
  RegisterEarlierGame(kEarlier, StandinPath("Tavlo.exe"));
  EXPECT_EQ(RunSetup("/S"), ExitSuccess);
  EXPECT_TRUE(FileExists(kEarlier + "\\Uninstall.dat"));
}

// Nothing is installed, and the machine is as it was, whenever a run is refused or fails;
// the code says why.
TEST_F(UnattendedFlow, EachRefusalAndFailureEndsWithItsCodeAndChangesNothing) {
  enum class Setting { None, Newer, Incompatible, FolderInTheWay, FileInUse };
  const struct {
    const char* what;
    Setting setting;
    std::string arguments;
    int code;
  } cases[] = {
      {"a switch that is not ours", Setting::None, "/S /X", ExitBadCommandLine},
      {"the slash forgotten", Setting::None, "/P D=C:\\FlowTest\\Tavlo", ExitBadCommandLine},
      {"a relative destination", Setting::None, "/S /D=Tavlo", ExitBadCommandLine},
      {"a group the wizard refuses", Setting::None, "/S /GROUP=Cards|Tavlo", ExitBadCommandLine},
      {"both modes", Setting::None, "/S /P", ExitBadCommandLine},
      {"a device name, before spaces and a dot", Setting::None,
       "/S /D=" + kRoot + "\\nul .txt\\Tavlo", ExitBadCommandLine},
      {"a destination too long for the installation's paths", Setting::None,
       "/S /D=" + kRoot + "\\" + std::string(200, 'd') + "\\" + std::string(70, 'e'),
       ExitBadCommandLine},
      {"the list of switches without a window", Setting::None, "/S /?", ExitBadCommandLine},
      {"the list of switches with the progress window", Setting::None, "/P /?",
       ExitBadCommandLine},
      {"a log named by nothing", Setting::None, "/S /LOG=", ExitBadCommandLine},
      {"a log in no folder", Setting::None, "/S /LOG=C:\\FlowTest\\None\\setup.log", ExitLogFailure},
      {"a log two folders deep in none", Setting::None,
       "/S /LOG=\"C:\\no such folder\\deeper\\setup.log\"", ExitLogFailure},
      {"a newer version", Setting::Newer, "/S", ExitProductVersion},
      {"a newer version, elsewhere", Setting::Newer, "/P /D=" + kSpaced, ExitProductVersion},
      {"an incompatible version", Setting::Incompatible, "/S", ExitProductVersion},
      {"a folder where a file goes", Setting::FolderInTheWay, "/S", ExitFailed},
      {"a file held by another program", Setting::FileInUse, "/S", ExitFileInUse},
      {"too little space", Setting::None, "/S /D=S:\\Tavlo", ExitDiskFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.code == ExitDiskFull && GetDriveTypeA("S:\\") == DRIVE_NO_ROOT_DIR) {
      ADD_FAILURE() << "no drive S: (scripts/test mounts a 2 MB volume as root)";
      continue;
    }
    if (c.setting == Setting::Newer) RegisterEarlierGame(kEarlier, Probe("3_1"));
    if (c.setting == Setting::Incompatible) RegisterEarlierGame(kEarlier, Probe("1_5"));
    if (c.setting == Setting::FolderInTheWay) MakeDirectories(kDefault + "\\English.chm");
    Handle held;
    if (c.setting == Setting::FileInUse) {
      ASSERT_EQ(RunSetup("/S"), ExitSuccess);
      held.Reset(CreateFileA((kDefault + "\\English.chm").c_str(), GENERIC_READ, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr));
    }
    const Snapshot before = InstallSnapshot({kDefault, kRoot});
    EXPECT_EQ(RunSetup(c.arguments), c.code);
    EXPECT_EQ(Differences(before, InstallSnapshot({kDefault, kRoot})), "");
    held.Reset(nullptr);
    Clean();
    MakeDirectories(kRoot + "\\Logs");
  }
}

// The game running from the installation: Windows lets its file be renamed but not deleted.
// The new one is installed, and the old one, kept aside, goes at the next restart, which
// finishes the install.
TEST_F(UnattendedFlow, AGameRunningDuringAReinstallLeavesItsOldFileForTheRestart) {
  ASSERT_EQ(RunSetup("/S"), ExitSuccess);
  ProgramRun game(kDefault + "\\Tavlo.exe", "", kDefault);
  HWND window = driver::WaitForWindow("TavloGame", "Tavlo 3.0.57", game.id());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(RunSetup("/S"), ExitRestartNeeded);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(game.WaitForExit(), 0);
  EXPECT_EQ(ReadFileText(kDefault + "\\Tavlo.exe"), ReadFileText(StandinPath("Tavlo.exe")));
  EXPECT_EQ(ReadFileText(kDefault + "\\Uninstall.dat"), UninstallDat(CompleteRecord(kDefault, true)));
  int waiting = 0;
  for (const std::string& path : PendingDeletions())
    waiting += path.rfind(kDefault + "\\Tav", 0) == 0 && FileExists(path);
  EXPECT_EQ(waiting, 1);
}

TEST_F(UnattendedFlow, CancelWithProgressAsksAndUndoesTheRun) {
  const Snapshot before = InstallSnapshot({kDefault, kRoot});
  SetupRun setup("/P");
  std::thread user = driver::CancelInstallWhenStatus("Copying ", setup.id());
  user.join();
  EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
  EXPECT_EQ(Differences(before, InstallSnapshot({kDefault, kRoot})), "");
}

// The log names the program, its command line and Windows first, the exit code last, and on
// the way each file, each key and each failure with its Windows error.
TEST_F(UnattendedFlow, TheLogTellsTheRunFromItsFirstLineToItsLast) {
  const std::string arguments = "/S /NODESKTOP \"/LOG=" + kLog + "\"";
  ASSERT_EQ(RunSetup(arguments), ExitSuccess);
  std::vector<std::string> log = Lines(ReadFileText(kLog));
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], "Tavlo Setup 3.0.57");
  EXPECT_EQ(log[1], "Command line: " + arguments);
  EXPECT_EQ(log[2].rfind("Windows ", 0), 0u) << log[2];
  EXPECT_EQ(log.back(), "Exit code 0: installed");
  for (const std::string& line :
       {std::string("Earlier installation: none"), "Destination: " + kDefault,
        std::string("Desktop shortcut: no"), "File written: " + kDefault + "\\Tavlo.exe",
        "Folder created: " + kDefault,
        "Key written: HKEY_LOCAL_MACHINE\\" + std::string(AppPathsKey) + "\\Tavlo.exe",
        "Record written: " + kDefault + "\\Uninstall.dat"})
    EXPECT_TRUE(HasLine(log, line)) << line;

  // Again, with the second file held: the run is undone.
  Handle held(CreateFileA((kDefault + "\\English.chm").c_str(), GENERIC_READ, 0, nullptr,
                          OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.valid());
  ASSERT_EQ(RunSetup("/S /LOG=" + kLog), ExitFileInUse);
  log = Lines(ReadFileText(kLog));
  auto hasLineStarting = [&log](const std::string& start) {
    for (const std::string& line : log)
      if (line.rfind(start, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(hasLineStarting("File kept aside: " + kDefault + "\\Tavlo.exe as " + kDefault));
  EXPECT_TRUE(hasLineStarting("Error: Can't create file " + kDefault +
                              "\\English.chm (Windows error 32: "))
      << ReadFileText(kLog);
  EXPECT_TRUE(HasLine(log, "Rolling back: everything this run changed is put back as it was"));
  EXPECT_EQ(log.back(), "Exit code 32: a file to be replaced is in use; nothing was installed");
}

// A destination as long as the installation's paths allow is installed; the wizard's
// defaults install there as anywhere.
TEST_F(UnattendedFlow, ADestinationAsLongAsTheInstallationAllowsIsInstalled) {
  std::string destination = kRoot + "\\";
  destination += std::string(LongestDestination() - destination.size(), 'd');
  ASSERT_EQ(destination.size(), LongestDestination());
  EXPECT_EQ(RunSetup("/S /D=" + destination), ExitSuccess);
  EXPECT_EQ(ReadFileText(destination + "\\Uninstall.dat"),
            UninstallDat(CompleteRecord(destination, true)));
}

// In a folder that holds the user's Tavlo.dat and a file named Uninstall.dat that is no
// record, the installation records neither, and its uninstall removes neither: the one stays
// where it is, the other under the name Setup gave it, which the log names.
TEST_F(UnattendedFlow, TheUsersFilesInTheDestinationOutliveTheUninstall) {
  const std::string games = kRoot + "\\Games";
  MakeDirectories(games);
  ASSERT_TRUE(WriteFileText(games + "\\Tavlo.dat", "the user's"));
  ASSERT_TRUE(WriteFileText(games + "\\Uninstall.dat", "the user's list"));
  ASSERT_EQ(RunSetup("/S /LOG=" + kLog + " /D=" + games), ExitSuccess);
  const std::string kept = games + "\\Uninstall (earlier 1).dat";
  std::vector<std::string> log = Lines(ReadFileText(kLog));
  EXPECT_TRUE(HasLine(log, "Not a record of Tavlo, so not recorded: kept for its owner as " + kept))
      << ReadFileText(kLog);
  EXPECT_TRUE(HasLine(log, "Not recorded, there before this run: " + games + "\\Tavlo.dat"));
  const std::string record = ReadFileText(games + "\\Uninstall.dat");
  EXPECT_EQ(record.find("Tavlo.dat<"), std::string::npos) << record;
  EXPECT_EQ(record.find("(earlier"), std::string::npos) << record;

  uninstall::RunCommand("\"" + games + "\\Uninstall.exe\" /S");
  EXPECT_EQ(ReadFileText(games + "\\Tavlo.dat"), "the user's");
  EXPECT_EQ(ReadFileText(kept), "the user's list");
  for (const char* name : {"Tavlo.exe", "Uninstall.exe", "Uninstall.dat"})
    EXPECT_FALSE(FileExists(games + "\\" + name)) << name;
  EXPECT_FALSE(KeyExists(UninstallKey, "Tavlo"));
}

// A destination the user had made, empty, before the install is theirs: the record does not
// name it, so the uninstall removes what it installed and leaves the folder, and succeeds.
TEST_F(UnattendedFlow, ADestinationThatWasThereOutlivesTheUninstallEmpty) {
  const std::string games = kRoot + "\\Games";
  MakeDirectories(games);
  ASSERT_EQ(RunSetup("/S /D=" + games), ExitSuccess);
  EXPECT_EQ(ReadFileText(games + "\\Uninstall.dat").find("<FOLDER>" + games + "<"), std::string::npos);
  EXPECT_EQ(uninstall::RunCommand("\"" + games + "\\Uninstall.exe\" /S"), ExitSuccess);
  EXPECT_TRUE(DirectoryExists(games));
  EXPECT_EQ(FolderNames(games), std::vector<std::string>{});
}

TEST_F(UnattendedFlow, QuestionMarkListsTheSwitches) {
  SetupRun setup("/?");
  HWND box = driver::WaitForWindow(driver::DialogClass, "Tavlo Installation", setup.id());
  ASSERT_NE(box, nullptr);
  std::string text = driver::ControlText(box, driver::MessageBoxTextId);
  EXPECT_EQ(text.rfind("Setup.exe [/S | /P] [/GROUP=name] [/NODESKTOP] [/LOG=path] [/D=path]", 0), 0u)
      << text;
  driver::Press(box, IDOK);
  EXPECT_EQ(setup.WaitForExit(), ExitSuccess);
  EXPECT_FALSE(DirectoryExists(kDefault));

  // Without a window the list goes to the log, and the run ends as a bad command line.
  EXPECT_EQ(RunSetup("/S /? /LOG=" + kLog), ExitBadCommandLine);
  std::vector<std::string> log = Lines(ReadFileText(kLog));
  EXPECT_TRUE(HasLine(log, "Setup.exe [/S | /P] [/GROUP=name] [/NODESKTOP] [/LOG=path] [/D=path]"))
      << ReadFileText(kLog);
  EXPECT_TRUE(HasLine(log, "/D=path\tthe destination directory; last, without quotes"));
  EXPECT_EQ(log.back(), "Exit code 1639: bad command line; nothing was changed");
  EXPECT_FALSE(DirectoryExists(kDefault));
}
