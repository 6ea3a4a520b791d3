// What an elevated Setup or Uninstall trusts: nothing that a user without administrator
// rights can write steers it. Each row plays that user as an attacker would (every change
// below is one such a user may make on Windows: HKEY_CURRENT_USER, the user's own folders
// and journal, the /LOG= path, the first process) and starts the programs as Windows would:
// with the test program's own token, under Wine an elevated administrator's (Setup started
// with Run as administrator), with the limited token (a double click: the run is handed
// over), or as the elevated half of a hand-over. Wine enforces no permissions, so a row
// asserts what the elevated process did and did not touch on that user's say-so, not what
// Windows would have refused.
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/exit_codes.h"
#include "common/owners.h"
#include "common/product.h"
#include "recovery/journal_format.h"
#include "recovery/journal_place.h"
#include "tests/flows/setup_run.h"
#include "tests/flows/starting_points.h"
#include "tests/support/driver.h"
#include "tests/support/earlier_version.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/links.h"
#include "tests/support/program_run.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"
#include "tests/support/wizard_driver.h"

namespace {

using flows::Start;

const std::string kRoot = "C:\\TrustFlow";
const std::string kLog = kRoot + "\\run.log";
// A folder of the machine's, which only administrators may change.
const std::string kVictims = "C:\\Program Files\\Victim";
const std::string kUserDestination =
    SpecialFolder(CSIDL_LOCAL_APPDATA) + "\\Programs\\" + ProductName;

std::string UsersJournalFolder() {
  return SpecialFolder(CSIDL_LOCAL_APPDATA) + "\\" + ProductPublisher + "\\Tavlo Setup";
}

// A system file that the user's say-so must never reach.
std::string SystemVictim() { return SpecialFolder(CSIDL_SYSTEM) + "\\tavlo-trust-victim.txt"; }

// Everything of the machine's and the system's that a row's say-so names.
Snapshot Victims() {
  Snapshot lines = FileSnapshot({kVictims});
  const std::string system = ReadFileText(SystemVictim());
  lines.insert("system victim: " + (FileExists(SystemVictim()) ? system : "(none)"));
  return lines;
}

// The journal a user writes in the user's own place, in the journal's format and with the
// permissions Setup gives it, tied to a run id of the user's run key: its records, newest
// last, as Setup would write them.
void PlantUsersJournal(const std::vector<std::vector<std::string>>& records) {
  JournalPlace place;
  const char* where = nullptr;
  ASSERT_TRUE(ScopeJournalPlace(InstallScope::CurrentUser, place));
  ASSERT_EQ(MakeJournalPlace(place, where), PlaceFault::None) << where;
  Handle file;
  ASSERT_TRUE(CreateJournalFile(place.path, file, place.user));
  uint8_t header[JournalHeaderSize];
  JournalHeader(header, place.id);
  std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
  for (const auto& fields : records) {
    RecordWriter record{Change(fields[0][0])};
    for (size_t i = 1; i < fields.size(); ++i) record.AddText(fields[i].c_str());
    const uint8_t* written = record.Finish();
    ASSERT_NE(written, nullptr);
    bytes.append(reinterpret_cast<const char*>(written), record.size());
  }
  DWORD count = 0;
  ASSERT_TRUE(WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &count, nullptr));
}

std::string ChangeOf(Change change) { return std::string(1, char(change)); }

// Every thread of the process held still, or let go again.
void HoldStill(DWORD processId, bool still) {
  Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (bool more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    Handle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID));
    if (still) SuspendThread(thread.get());
    else ResumeThread(thread.get());
  }
}

// The id of a process that has ended: a first process that is gone.
DWORD GoneProcess() {
  ProgramRun gone("C:\\windows\\system32\\cmd.exe", "/c exit", "", nullptr, RunAs::Administrator);
  gone.WaitForExit();
  return gone.id();
}

class TrustFlow : public testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    flows::CleanUp();
    DeleteTree(kUserDestination);
    DeleteTree(SpecialFolder(CSIDL_LOCAL_APPDATA) + "\\" + ProductPublisher);
    DeleteTree(SpecialFolder(CSIDL_PROGRAMS) + "\\" + DefaultProgramGroup);
    DeleteFileA((SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\" + ProductName + ".lnk").c_str());
    for (const char* key : {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tavlo.exe",
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavlo",
                            "Software\\Tavlo Setup"})
      RegDeleteTreeA(HKEY_CURRENT_USER, key);
    DeleteFileA(SystemVictim().c_str());
    DeleteTree(kVictims);
    DeleteTree(kRoot);
    MakeDirectories(kRoot);
  }
};

}  // namespace

// 1. The user's journal, written by the user in the journal's own format, names a file of
// the machine's to put back from one of the user's and a system file as the run's own. The
// uninstaller of an installation for the user started elevated, and an elevated Setup, leave
// it alone and say so in the log; the user's own start keeps it aside as not trusted, since
// it names places that are not the user's. Nothing it names changes.
TEST_F(TrustFlow, TheUsersJournalIsNeverCarriedOutElevated) {
  {
    SetupRun install("/S /CURRENTUSER", "", RunAs::LimitedUser);
    ASSERT_EQ(install.WaitForExit(), ExitSuccess);
  }
  WriteFileText(kVictims + "\\victim.txt", "the machine's");
  WriteFileText(SystemVictim(), "the system's");
  const std::string usersFile = SpecialFolder(CSIDL_LOCAL_APPDATA) + "\\users.txt";
  WriteFileText(usersFile, "the user's");
  PlantUsersJournal({{ChangeOf(Change::KeptAside), kVictims + "\\victim.txt", usersFile},
                     {ChangeOf(Change::Written), SystemVictim()}});
  const std::string journal = UsersJournalFolder() + "\\Journal.dat";
  const std::string planted = ReadFileText(journal);
  const Snapshot victims = Victims();

  // The uninstall first: Setup would otherwise install for the user, over that installation.
  const struct {
    const char* title;
    std::string program;
  } elevated[] = {
      {"the user's uninstaller", kUserDestination + "\\Uninstall.exe"},
      {"Setup for all users", HostPath(SETUP_EXE_PATH)},
  };
  for (const auto& c : elevated) {
    SCOPED_TRACE(c.title);
    ProgramRun run(c.program, "/S /LOG=" + kLog, "", nullptr, RunAs::Administrator);
    EXPECT_EQ(run.WaitForExit(), ExitSuccess);
    EXPECT_EQ(Differences(victims, Victims()), "");
    EXPECT_EQ(ReadFileText(journal), planted) << "the journal was touched";
    const std::string log = ReadFileText(kLog);
    EXPECT_NE(log.find("A record of an interrupted run for you alone is left for your next "
                       "start without administrator rights: " + journal),
              std::string::npos)
        << log;
  }
  flows::CleanUp();

  SetupRun users("/S /CURRENTUSER /LOG=" + kLog, "", RunAs::LimitedUser);
  EXPECT_EQ(users.WaitForExit(), ExitSuccess);
  EXPECT_EQ(Differences(victims, Victims()), "");
  EXPECT_FALSE(FileExists(journal));
  EXPECT_EQ(ReadFileText(UsersJournalFolder() + "\\Journal (not trusted 1).dat"), planted);
  EXPECT_NE(ReadFileText(kLog).find("A record of an interrupted run of Tavlo Setup for you "
                                    "alone was found that names places outside your own "
                                    "folders, so nothing was done with it."),
            std::string::npos)
      << ReadFileText(kLog);
}

// 2. What an install starts at its end runs as the user, never with the administrator rights
// of a Setup started with them, for all users or for the user alone: through the desktop's
// shell, or, where there is none to ask (Wine has none), not at all, the log saying why.
TEST_F(TrustFlow, NothingStartsElevatedAtTheEnd) {
  for (const char* scope : {"/ALLUSERS", "/CURRENTUSER"}) {
    SCOPED_TRACE(scope);
    SetupRun setup(std::string(scope) + " /LOG=" + kLog, "", RunAs::Administrator);
    HWND sheet = wizard::WaitForSheet(setup.id());
    ASSERT_NE(sheet, nullptr) << setup.Fate();
    wizard::WalkToFinish(sheet, setup.id(), wizard::Choices());
    EXPECT_EQ(setup.WaitForExit(), ExitSuccess);
    flows::ExpectNothingStarted();
    const std::string log = ReadFileText(kLog);
    for (const char* name : {"ReadMe.txt", "Tavlo.exe"}) {
      const std::string path = std::string("\\") + name;
      const bool throughShell =
          log.find("Started through the desktop's shell, as the user: ") != std::string::npos &&
          log.find(path + "\r\n") != std::string::npos;
      const bool notStarted = log.find(path + ": Setup runs with administrator rights, and the "
                                       "desktop's shell, which would start it as the user, "
                                       "did not") != std::string::npos;
      EXPECT_TRUE(throughShell || notStarted) << name << "\n" << log;
    }
    EXPECT_EQ(log.find("Started: "), std::string::npos) << "started in the elevated process";
    Clean();
  }
}

// 3. An App Paths value of the user's names a 2.1 game in a folder of the machine's. It is no
// installation for the user (no Uninstall entry of the user's, no record, not the user's
// folder): the run installs for all users in its own place and never touches that folder,
// started elevated or handed over.
TEST_F(TrustFlow, AUsersAppPathsValueSteersNoRun) {
  for (RunAs as : {RunAs::Administrator, RunAs::LimitedUser}) {
    SCOPED_TRACE(as == RunAs::Administrator ? "elevated" : "handed over");
    LayOutVersion21(kVictims, HostPath(std::string(PROBES_DIR) + "/probe_2_1.exe"), false);
    WriteFileText(kVictims + "\\License.txt", "the victim's licence");
    {
      RegKey appPaths, game;
      ASSERT_TRUE(appPaths.Create(HKEY_CURRENT_USER, AppPathsKey));
      ASSERT_TRUE(game.Create(appPaths.get(), ProductExeName));
      ASSERT_TRUE(game.SetText(nullptr, (kVictims + "\\Tavlo.exe").c_str()));
    }
    const Snapshot victims = Victims();
    SetupRun setup("/S /LOG=" + kLog, "", as);
    EXPECT_EQ(setup.WaitForExit(), ExitSuccess);
    EXPECT_EQ(Differences(victims, Victims()), "");
    flows::ExpectFinishedInstall(Start::Fresh);
    const std::string log = ReadFileText(kLog);
    EXPECT_NE(log.find("Not counted as an installation for you alone: " + kVictims +
                       "\\Tavlo.exe: its Uninstall entry names another folder, or none"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Installation for: all users"), std::string::npos) << log;
    Clean();
  }
}

// 4. The /LOG= path leads to a system file, through a link or as another name of it: the
// run opens its log there without following either, writes nothing, and ends as a log it
// cannot write.
TEST_F(TrustFlow, TheLogCannotBeRedirected) {
  WriteFileText(SystemVictim(), "the system's");
  const Snapshot victims = Victims();
  const std::string symbolic = kRoot + "\\linked.log", hard = kRoot + "\\hard.log";
  // Wine shows a link to a file as the file it leads to.
  MakeLink(symbolic, LinuxPath(SystemVictim()));
  ASSERT_EQ(ReadFileText(symbolic), "the system's");
  ASSERT_TRUE(CreateHardLinkA(hard.c_str(), SystemVictim().c_str(), nullptr));
  const struct {
    const char* title;
    std::string program;
  } programs[] = {{"Setup", HostPath(SETUP_EXE_PATH)}, {"Uninstall", HostPath(UNINSTALL_EXE_PATH)}};
  for (const auto& program : programs) {
    for (const std::string& log : {symbolic, hard}) {
      SCOPED_TRACE(std::string(program.title) + " " + log);
      ProgramRun run(program.program, "/S /LOG=" + log, kRoot, nullptr, RunAs::Administrator);
      EXPECT_EQ(run.WaitForExit(), ExitLogFailure);
      EXPECT_EQ(Differences(victims, Victims()), "");
    }
  }
  RemoveLink(symbolic);
  DeleteFileA(hard.c_str());
}

// 5. A start with the hand-over switch whose first process is gone: nobody holds the
// uninstall for it, and it ends at once, removing nothing. (Setup's own: the elevation
// flows.)
TEST_F(TrustFlow, AnUninstallerWithoutItsFirstProcessRemovesNothing) {
  flows::InstallCompletely();
  const Snapshot before = flows::TakeSystemSnapshot();
  ProgramRun orphan(flows::kDefault + "\\Uninstall.exe",
                    "/HANDOVER=" + std::to_string(GoneProcess()) + ":4 /S /LOG=" + kLog, "",
                    nullptr, RunAs::Administrator);
  EXPECT_EQ(orphan.WaitForExit(), ExitFailed);
  EXPECT_EQ(Differences(before, flows::TakeSystemSnapshot()), "");
  EXPECT_NE(ReadFileText(kLog).find("Started to take over an uninstall, but the uninstaller "
                                    "that started it is gone or did not start it: nothing is "
                                    "done"),
            std::string::npos);
}

// 6. A program of the user's holds the first process still while its elevated process
// installs. The elevated process waits for it no longer than its request's own time: it
// ends with its own code, and so lets go of the machine's claim; nothing is started.
TEST_F(TrustFlow, AFirstProcessHeldStillHoldsNothing) {
  SetupRun first("/LOG=" + kLog, "", RunAs::LimitedUser);
  const DWORD elevated = WaitForElevated(first, "Setup.exe");
  ASSERT_NE(elevated, 0u) << first.Fate();
  HWND sheet = wizard::WaitForSheet(elevated);
  ASSERT_NE(sheet, nullptr);
  HoldStill(first.id(), true);
  wizard::WalkToFinish(sheet, elevated, wizard::Choices());
  Handle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, elevated));
  const bool ended = WaitForSingleObject(process.get(), 60000) == WAIT_OBJECT_0;
  DWORD code = DWORD(-1);
  GetExitCodeProcess(process.get(), &code);
  HoldStill(first.id(), false);
  EXPECT_TRUE(ended) << "the elevated process still waits for the first";
  EXPECT_EQ(code, DWORD(ExitSuccess));
  EXPECT_EQ(first.WaitForExit(), ExitSuccess);
  flows::ExpectNothingStarted();
  EXPECT_NE(ReadFileText(kLog).find("Error: Can't ask the Setup that the user started to start "
                                    "them (Windows error 1460"),
            std::string::npos)
      << ReadFileText(kLog);
}

// 7. For all users the shortcuts go to the common Start menu and desktop, wherever the user's
// own folders are said to be (the user may point them at a system folder); and nothing is
// written through a link that stands where the group would be.
TEST_F(TrustFlow, AllUsersShortcutsGoToTheCommonFoldersAndThroughNoLink) {
  const char* shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  RegKey folders;
  ASSERT_TRUE(folders.Create(HKEY_CURRENT_USER, shellFolders));
  char kept[MAX_PATH] = "";
  const bool hadPrograms = folders.GetText("Programs", kept, sizeof kept);
  ASSERT_TRUE(folders.SetText("Programs", (kVictims + "\\Tasks").c_str()));
  MakeDirectories(kVictims + "\\Tasks");
  const Snapshot victims = Victims();
  SetupRun setup("/S", "", RunAs::Administrator);
  EXPECT_EQ(setup.WaitForExit(), ExitSuccess);
  if (hadPrograms) folders.SetText("Programs", kept);
  else RegDeleteValueA(folders.get(), "Programs");
  EXPECT_EQ(Differences(victims, Victims()), "");
  flows::ExpectFinishedInstall(Start::Fresh);
  flows::CleanUp();

  // The group's folder in the common Start menu is a link to the victims' folder.
  const std::string group = SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" + DefaultProgramGroup;
  ASSERT_TRUE(MakeLink(group, LinuxPath(kVictims)));
  const Snapshot linked = Victims();
  SetupRun refused("/S /LOG=" + kLog, "", RunAs::Administrator);
  EXPECT_EQ(refused.WaitForExit(), ExitFailed);
  RemoveLink(group);
  EXPECT_EQ(Differences(linked, Victims()), "");
  EXPECT_NE(ReadFileText(kLog).find("Failed to create shortcut icon"), std::string::npos)
      << ReadFileText(kLog);
}
