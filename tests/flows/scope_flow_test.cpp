// Setup.exe and Uninstall.exe for the user alone: the question of whom to install for, the
// switches that answer it, an earlier installation that decides it, and an install, a
// cancelled and a killed run and an uninstall in the user's own places, started with the
// limited token (tests/flows/elevation_flow_test.cpp) as a user without administrator
// rights. Nothing of the machine's (Program Files, HKEY_LOCAL_MACHINE, the common folders)
// changes at any step, and none of it needs an elevated process.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <tuple>

#include "common/exit_codes.h"
#include "common/owners.h"
#include "common/product.h"
#include "recovery/journal_place.h"
#include "resources/ids.h"
#include "tests/flows/setup_run.h"
#include "tests/flows/starting_points.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/journal_dump.h"
#include "tests/support/kill_at_call.h"
#include "tests/support/program_run.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"
#include "tests/support/wizard_driver.h"

namespace {

const std::string kAppPath = std::string(AppPathsKey) + "\\" + ProductExeName;
const std::string kUninstallEntry = std::string(UninstallKey) + "\\" + ProductName;

std::string LocalAppData() { return SpecialFolder(CSIDL_LOCAL_APPDATA); }
// The folder of the journal of the user's runs.
std::string UsersJournalFolder() {
  return LocalAppData() + "\\" + ProductPublisher + "\\Tavlo Setup";
}
// Where an installation for the user alone goes unless the user chooses another folder.
std::string UserDestination() { return LocalAppData() + "\\Programs\\" + ProductName; }

// Everything of the machine's that an install for all users changes, and more: all of
// Program Files, the machine's journal place, everyone's Programs and desktop folders, the
// product's keys under HKEY_LOCAL_MACHINE and the machine's run key.
Snapshot MachineSnapshot() {
  Snapshot lines = FileSnapshot({SpecialFolder(CSIDL_PROGRAM_FILES),
                                 SpecialFolder(CSIDL_COMMON_APPDATA) + "\\" + ProductPublisher,
                                 SpecialFolder(CSIDL_COMMON_PROGRAMS),
                                 SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY)});
  for (const std::string& line : KeySnapshot({kAppPath, kUninstallEntry, MachineRunKey}))
    lines.insert("HKLM\\" + line);
  return lines;
}

// The user's own places that an install for the user alone changes.
Snapshot UserSnapshot() {
  Snapshot lines = FileSnapshot({LocalAppData() + "\\Programs",
                                 LocalAppData() + "\\" + ProductPublisher,
                                 SpecialFolder(CSIDL_PROGRAMS),
                                 SpecialFolder(CSIDL_DESKTOPDIRECTORY)});
  for (const std::string& line :
       KeySnapshot({kAppPath, kUninstallEntry, MachineRunKey}, 0, HKEY_CURRENT_USER))
    lines.insert("HKCU\\" + line);
  return lines;
}

// A value of the product's keys below root; "(none)" when it cannot be read.
std::string KeyText(HKEY root, const std::string& key, const char* name) {
  RegKey opened;
  char text[MAX_PATH];
  return opened.OpenForReading(root, key.c_str()) && opened.GetText(name, text, sizeof text)
             ? text
             : "(none)";
}

// Removes what an installation for the user alone leaves, whatever state a test left it in.
void RemoveUsersInstallation() {
  DeleteTree(UserDestination());
  DeleteTree(LocalAppData() + "\\" + ProductPublisher);
  DeleteTree(SpecialFolder(CSIDL_PROGRAMS) + "\\" + DefaultProgramGroup);
  DeleteFileA((SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\" + ProductName + ".lnk").c_str());
  for (const std::string& key : {kAppPath, kUninstallEntry, std::string(MachineRunKey)})
    RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
}

// What a fresh profile lacks until some program makes it: the user's program files folder,
// and the App Paths and Uninstall keys below HKEY_CURRENT_USER. A run for the user alone
// makes the ones missing, an uninstall leaves them (other programs share them); a test puts
// them back as it found them, so that the next test meets the prefix as it was, and a test
// that needs a fresh profile can have one.
class UsersSharedPlaces {
 public:
  UsersSharedPlaces()
      : programs_(DirectoryExists(Programs())),
        appPaths_(Key(AppPathsKey)),
        uninstall_(Key(UninstallKey)) {}
  // Takes away those of them that hold nothing, as in a fresh profile.
  static void MakeFresh() {
    RemoveDirectoryA(Programs().c_str());
    for (const char* key : {AppPathsKey, UninstallKey}) RegDeleteKeyA(HKEY_CURRENT_USER, key);
  }
  void PutBack() const {
    if (!programs_) RemoveDirectoryA(Programs().c_str());
    else MakeDirectories(Programs());
    for (const auto& [key, there] : {std::pair{AppPathsKey, appPaths_}, {UninstallKey, uninstall_}}) {
      RegKey made;
      if (there) made.Create(HKEY_CURRENT_USER, key);
      else RegDeleteKeyA(HKEY_CURRENT_USER, key);  // only when it holds no key
    }
  }

 private:
  static std::string Programs() { return LocalAppData() + "\\Programs"; }
  static bool Key(const char* key) {
    RegKey opened;
    return opened.OpenForReading(HKEY_CURRENT_USER, key);
  }
  bool programs_, appPaths_, uninstall_;
};

class ScopeFlow : public testing::Test {
 protected:
  void SetUp() override {
    flows::CleanUp();
    RemoveUsersInstallation();
    machine_ = MachineSnapshot();
    user_ = UserSnapshot();
  }
  void TearDown() override {
    RemoveUsersInstallation();
    shared_.PutBack();
    flows::CleanUp();
  }
  // Nothing of the machine's has changed since the test began.
  void ExpectMachineUntouched(const char* step) {
    EXPECT_EQ(Differences(machine_, MachineSnapshot()), "") << step;
  }
  // The user's places are as they were when the test began.
  void ExpectUserAsBefore(const char* step) {
    EXPECT_EQ(Differences(user_, UserSnapshot()), "") << step;
  }
  // Neither the machine's places nor the user's have changed since the test began.
  void ExpectNothingChanged(const char* step) {
    ExpectMachineUntouched(step);
    ExpectUserAsBefore(step);
  }
  // The question of a run started as the user, once it shows.
  static HWND WaitForQuestion(SetupRun& setup) {
    return driver::WaitForDialog("Tavlo Installation", IDC_SCOPE_TEXT, setup.id());
  }
  // Setup /S for the user alone, as the user without administrator rights: installed, in
  // one process.
  void InstallForTheUser() {
    SetupRun setup("/S /CURRENTUSER", "", RunAs::LimitedUser);
    ASSERT_TRUE(setup.started());
    EXPECT_EQ(setup.WaitForExit(), ExitSuccess);
  }

  Snapshot machine_, user_;
  const UsersSharedPlaces shared_;
};

}  // namespace

// The whole round as a user without administrator rights: Setup puts everything in the
// user's places without a process of administrator rights, and its uninstaller, started as
// that user from the Uninstall entry's command, takes it all away again. At neither step
// does anything of the machine's change.
TEST_F(ScopeFlow, InstallAndUninstallForTheUserLeaveTheMachineAsItWas) {
  InstallForTheUser();
  ExpectMachineUntouched("after the install");
  const std::string destination = UserDestination();
  EXPECT_TRUE(FileExists(destination + "\\" + ProductExeName));
  EXPECT_TRUE(FileExists(destination + "\\Uninstall.dat"));
  EXPECT_EQ(KeyText(HKEY_CURRENT_USER, kAppPath, nullptr),
            destination + "\\" + ProductExeName);
  EXPECT_EQ(KeyText(HKEY_CURRENT_USER, kUninstallEntry, "InstallLocation"), destination);
  EXPECT_TRUE(FileExists(SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\" + ProductName + ".lnk"));
  EXPECT_FALSE(DirectoryExists(LocalAppData() + "\\" + ProductPublisher))
      << "the journal's place stayed after the run";
  {
    ProgramRun uninstall(destination + "\\Uninstall.exe", "/S", "", nullptr,
                         RunAs::LimitedUser);
    ASSERT_TRUE(uninstall.started());
    EXPECT_EQ(uninstall.WaitForExit(), ExitSuccess);
  }
  ExpectNothingChanged("after the uninstall");
}

// The question comes in the process the user started, before the wizard, proposing all
// users to an administrator (the limited token is an administrator's); "Install for me
// only" goes on in that same process, never elevated, and proposes the user's program
// files folder.
TEST_F(ScopeFlow, TheQuestionComesFirstAndForMeOnlyStaysInTheUsersProcess) {
  SetupRun setup("", "", RunAs::LimitedUser, ScopeQuestion::Leave);
  HWND question = WaitForQuestion(setup);
  ASSERT_NE(question, nullptr) << "Setup " << setup.Fate();
  EXPECT_EQ(driver::ControlText(question, IDC_SCOPE_ALL_USERS), "Install for all users");
  EXPECT_EQ(driver::ControlText(question, IDC_SCOPE_CURRENT_USER), "Install for me only");
  const LRESULT proposal = SendMessageA(question, DM_GETDEFID, 0, 0);
  EXPECT_EQ(LOWORD(proposal), IDC_SCOPE_ALL_USERS);
  driver::Press(question, IDC_SCOPE_CURRENT_USER);
  HWND sheet = wizard::WaitForSheet(setup.id());
  ASSERT_NE(sheet, nullptr) << "Setup " << setup.Fate();
  EXPECT_TRUE(ChildrenOf(setup.id(), "Setup.exe").empty()) << "an elevated process started";
  wizard::GoToDestination(sheet);
  EXPECT_EQ(wizard::PageText(sheet, IDC_DESTINATION_DISPLAY), UserDestination());
  wizard::CancelAndExit(sheet, setup.id());
  EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
  ExpectNothingChanged("after the cancelled wizard");
}

// Cancel in the question ends the run before it changed anything.
TEST_F(ScopeFlow, CancelInTheQuestionChangesNothing) {
  SetupRun setup("", "", RunAs::LimitedUser, ScopeQuestion::Leave);
  HWND question = WaitForQuestion(setup);
  ASSERT_NE(question, nullptr) << "Setup " << setup.Fate();
  driver::Press(question, IDCANCEL);
  EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
  ExpectNothingChanged("after Cancel");
}

// An installation for the user decides the next run's scope: the wizard comes without the
// question, proposing the installation's folder, and a switch that names all users is
// refused as an incompatible installation; both switches at once are a bad command line.
TEST_F(ScopeFlow, AnEarlierInstallationDecidesAndAContradictingSwitchIsRefused) {
  InstallForTheUser();
  {
    SetupRun again("", "", RunAs::LimitedUser, ScopeQuestion::Leave);
    HWND sheet = driver::WaitForDialog(nullptr, wizard::NextButton, again.id());
    ASSERT_NE(sheet, nullptr) << "no wizard without the question: "
                              << driver::WindowsOf(again.id());
    wizard::GoToDestination(sheet);
    EXPECT_EQ(wizard::PageText(sheet, IDC_DESTINATION_DISPLAY), UserDestination());
    wizard::CancelAndExit(sheet, again.id());
    EXPECT_EQ(again.WaitForExit(), ExitUserCancelled);
  }
  const struct {
    const char* arguments;
    int code;
  } cases[] = {
      {"/S /ALLUSERS", ExitProductVersion},
      {"/P /allusers", ExitProductVersion},
      {"/S /CURRENTUSER /ALLUSERS", ExitBadCommandLine},
  };
  for (const auto& c : cases) {
    SetupRun refused(c.arguments, "", RunAs::LimitedUser);
    EXPECT_EQ(refused.WaitForExit(), c.code) << c.arguments;
  }
  ExpectMachineUntouched("after the refused runs");
}

// A run for the user cancelled in its progress window is rolled back whole: the user's
// places as they were, the machine's never touched. In a fresh profile too, once the run
// has made the user's App Paths and Uninstall keys.
TEST_F(ScopeFlow, ACancelledRunForTheUserLeavesNothing) {
  for (const char* status : {"Copying ", "Creating icons"}) {
    SCOPED_TRACE(status);
    UsersSharedPlaces::MakeFresh();
    user_ = UserSnapshot();
    SetupRun setup("/P /CURRENTUSER", "", RunAs::LimitedUser);
    std::thread user = driver::CancelInstallWhenStatus(status, setup.id());
    EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
    user.join();
    ExpectNothingChanged("after the rollback");
  }
}

// A run for the user killed as it writes the registry is undone by the user's next start from
// the user's own journal; the machine's is never made.
TEST_F(ScopeFlow, AKilledRunForTheUserIsUndoneByTheNextStart) {
  {
    KillAtCall kill(HostPath(SETUP_EXE_PATH), "/S /CURRENTUSER",
                    {"advapi32.dll", "RegCreateKeyExA", 1,
                     [](const std::string& key) { return key == ProductExeName; }},
                    RunAs::LimitedUser);
    ASSERT_NE(kill.WaitForStart(), 0u);
    ASSERT_TRUE(kill.WaitForKill()) << "the run ended before the call";
  }
  ExpectMachineUntouched("after the kill");
  const std::string journal = ReadFileText(UsersJournalFolder() + "\\Journal.dat");
  EXPECT_FALSE(journal.empty());
  {
    SetupRun next("/CURRENTUSER", "", RunAs::LimitedUser);
    const std::string message = AcknowledgeMessage(next.id());
    EXPECT_NE(message.find("put back as it was"), std::string::npos)
        << message << "\nThe killed run's " << DescribeJournal(journal);
    HWND sheet = wizard::WaitForSheet(next.id());
    ASSERT_NE(sheet, nullptr) << "the next start " << next.Fate();
    ExpectUserAsBefore("once the next start carried out the journal");
    wizard::CancelAndExit(sheet, next.id());
    EXPECT_EQ(next.WaitForExit(), ExitUserCancelled);
  }
  ExpectMachineUntouched("after the next start");
}

namespace {

// The journal's writes a run for the user can be killed at: the header, as the journal is
// made; a record, the one that follows the App Paths key the run made where a fresh profile
// has none (so that the journal ends with that key's record); the commit.
enum class JournalWrite { Header, ARecord, Commit };

std::string WriteName(JournalWrite write) {
  switch (write) {
    case JournalWrite::Header: return "TheHeader";
    case JournalWrite::ARecord: return "ARecord";
    case JournalWrite::Commit: return "TheCommit";
  }
  return "";
}

// The write's bytes, as WriteFile gets them.
CallToKillAt WriteOf(JournalWrite write) {
  std::function<bool(const std::string&)> matches;
  switch (write) {
    case JournalWrite::Header:
      matches = [](const std::string& bytes) { return bytes.rfind("TavloJournal", 0) == 0; };
      break;
    case JournalWrite::ARecord:
      matches = [](const std::string& bytes) {
        return bytes.size() > RecordHeaderSize && bytes[RecordHeaderSize] == char(Change::Key) &&
               bytes.find(std::string(AppPathsKey) + '\0') != std::string::npos;
      };
      break;
    case JournalWrite::Commit:
      matches = [](const std::string& bytes) {
        return bytes.size() == RecordHeaderSize + 1 &&
               bytes[RecordHeaderSize] == char(Change::Committed);
      };
      break;
  }
  return {"kernel32.dll", "WriteFile", 1, matches, 2};
}

// What the next start says before its wizard shows: the message about the run before it,
// read and closed; "(no message)" when the wizard came first. sheet: the wizard, once it
// shows.
std::string MessageBeforeTheWizard(SetupRun& next, HWND& sheet) {
  std::string message = "(no message)";
  sheet = nullptr;
  driver::WaitUntil([&] {
    sheet = wizard::WaitForSheet(next.id(), 0);
    if (sheet != nullptr) return true;
    if (HWND box = driver::WaitForDialog("Tavlo Installation", driver::MessageBoxTextId,
                                         next.id(), 0)) {
      message = driver::ControlText(box, driver::MessageBoxTextId);
      driver::Press(box, IDOK);
      driver::WaitForClose(box);
    }
    return false;
  }, 30000);
  return message;
}

class KilledUsersJournal
    : public ScopeFlow,
      public testing::WithParamInterface<std::tuple<JournalWrite, RunAs>> {};

std::string KilledUsersJournalName(
    const testing::TestParamInfo<std::tuple<JournalWrite, RunAs>>& info) {
  return "KilledAt" + WriteName(std::get<0>(info.param)) + "_" +
         (std::get<1>(info.param) == RunAs::LimitedUser ? "TheUserStartsNext"
                                                        : "AnAdministratorStartsFirst");
}

}  // namespace

// A run for the user in a fresh profile (no program files folder, no App Paths or Uninstall
// key of the user's yet), killed at each kind of write to its journal. The user's next start
// carries it out, and the user's places are as they were; a journal killed before its header
// holds nothing to undo, and is gone without a word. A start with administrator rights above
// the user's comes first in the other rows: it leaves the user's journal as it is, for the
// user's own start.
TEST_P(KilledUsersJournal, TheUsersNextStartUndoesIt) {
  const auto [write, next] = GetParam();
  UsersSharedPlaces::MakeFresh();
  user_ = UserSnapshot();
  const std::string journalPath = UsersJournalFolder() + "\\Journal.dat";
  {
    KillAtCall kill(HostPath(SETUP_EXE_PATH), "/S /CURRENTUSER", WriteOf(write),
                    RunAs::LimitedUser);
    ASSERT_NE(kill.WaitForStart(), 0u);
    ASSERT_TRUE(kill.WaitForKill()) << "the run ended before the write";
  }
  const std::string journal = ReadFileText(journalPath);
  ASSERT_TRUE(FileExists(journalPath));
  ExpectMachineUntouched("after the kill");

  if (next == RunAs::Administrator) {
    const Snapshot killed = UserSnapshot();
    SetupRun elevated;
    HWND sheet = nullptr;
    EXPECT_EQ(MessageBeforeTheWizard(elevated, sheet), "(no message)");
    ASSERT_NE(sheet, nullptr) << "the elevated start " << elevated.Fate();
    EXPECT_EQ(Differences(killed, UserSnapshot()), "") << "the elevated start acted";
    EXPECT_EQ(ReadFileText(journalPath), journal);
    wizard::CancelAndExit(sheet, elevated.id());
    EXPECT_EQ(elevated.WaitForExit(), ExitUserCancelled);
  }
  SetupRun start("/CURRENTUSER", "", RunAs::LimitedUser);
  HWND sheet = nullptr;
  const std::string message = MessageBeforeTheWizard(start, sheet);
  if (write == JournalWrite::Header)
    EXPECT_EQ(message, "(no message)");
  else
    EXPECT_NE(message.find("put back as it was"), std::string::npos)
        << message << "\nThe killed run's " << DescribeJournal(journal);
  ASSERT_NE(sheet, nullptr) << "the next start " << start.Fate();
  ExpectUserAsBefore("once the next start carried out the journal");
  EXPECT_FALSE(FileExists(journalPath));
  wizard::CancelAndExit(sheet, start.id());
  EXPECT_EQ(start.WaitForExit(), ExitUserCancelled);
  ExpectNothingChanged("after the next start");
}

INSTANTIATE_TEST_SUITE_P(EveryWrite, KilledUsersJournal,
                         testing::Combine(testing::Values(JournalWrite::Header,
                                                          JournalWrite::ARecord,
                                                          JournalWrite::Commit),
                                          testing::Values(RunAs::LimitedUser,
                                                          RunAs::Administrator)),
                         KilledUsersJournalName);
