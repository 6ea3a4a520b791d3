// One Setup or Uninstall of Tavlo at a time, between the real programs: a second start of
// either says that one runs and ends with 1618, whether the first is Setup, the uninstaller
// asking its question, or its temporary copy after the first process has ended. A killed
// uninstaller holds nothing: started again, it does the whole removal.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "common/exit_codes.h"
#include "common/owners.h"
#include "tests/flows/setup_run.h"
#include "tests/flows/starting_points.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"
#include "tests/support/uninstall_driver.h"
#include "tests/support/wizard_driver.h"
#include "uninstall/ids.h"

namespace {

using flows::kDefault;

const std::string kAlreadyRunning =
    "Setup or the uninstaller of Tavlo is already running.\n\n"
    "Wait until it has finished, then try again.";

// A second Setup, while another run holds the claim: its warning, then its end.
void ExpectSetupRefused() {
  SetupRun second;
  HWND box = driver::WaitForDialog("Tavlo Installation", driver::MessageBoxTextId, second.id());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(driver::ControlText(box, driver::MessageBoxTextId), kAlreadyRunning);
  driver::Press(box, IDOK);
  EXPECT_EQ(second.WaitForExit(), ExitAlreadyRunning);
}

std::string InstalledUninstaller() { return kDefault + "\\Uninstall.exe"; }

class SingleRun : public testing::Test {
 protected:
  void SetUp() override { flows::CleanUp(); }
  void TearDown() override { flows::CleanUp(); }
};

}  // namespace

// A double click on the download starts two: one shows the wizard, the other says so and
// ends. Once the first has ended, Setup starts again.
TEST_F(SingleRun, TwoSetupsStartedTogether) {
  SetupRun first;
  SetupRun second;
  HWND box = driver::WaitForDialog("Tavlo Installation", driver::MessageBoxTextId,
                                   driver::AnyProcess);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(driver::ControlText(box, driver::MessageBoxTextId), kAlreadyRunning);
  DWORD refused = 0;
  GetWindowThreadProcessId(box, &refused);
  ProgramRun& loser = refused == first.id() ? static_cast<ProgramRun&>(first) : second;
  ProgramRun& winner = refused == first.id() ? static_cast<ProgramRun&>(second) : first;
  driver::Press(box, IDOK);
  EXPECT_EQ(loser.WaitForExit(), ExitAlreadyRunning);
  HWND sheet = wizard::WaitForSheet(winner.id());
  ASSERT_NE(sheet, nullptr);
  wizard::CancelAndExit(sheet, winner.id());
  EXPECT_EQ(winner.WaitForExit(), ExitUserCancelled);

  SetupRun later;
  sheet = wizard::WaitForSheet(later.id());
  ASSERT_NE(sheet, nullptr);
  wizard::CancelAndExit(sheet, later.id());
  EXPECT_EQ(later.WaitForExit(), ExitUserCancelled);
}

// The uninstaller, started while Setup shows its wizard: its own warning, or in silent mode
// nothing but the code; a silent Setup likewise.
TEST_F(SingleRun, TheUninstallerWhileSetupRuns) {
  flows::InstallCompletely();
  SetupRun setup;
  HWND sheet = wizard::WaitForSheet(setup.id());
  ASSERT_NE(sheet, nullptr);
  {
    ProgramRun uninstaller(InstalledUninstaller(), "", kDefault);
    HWND message = driver::WaitForDialog(uninstall::Caption, IDOK, uninstaller.id());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(driver::ControlText(message, IDC_UNINSTALL_TEXT), kAlreadyRunning);
    driver::Press(message, IDOK);
    EXPECT_EQ(uninstaller.WaitForExit(), ExitAlreadyRunning);
  }
  EXPECT_EQ(uninstall::RunCommand("\"" + InstalledUninstaller() + "\" /S"), ExitAlreadyRunning);
  // Nor a silent Setup: no window, only the code.
  SetupRun silent("/S");
  EXPECT_EQ(silent.WaitForExit(), ExitAlreadyRunning);

  // Either writes the log it was given all the same, from its first line to its code.
  const std::string logs = flows::kRoot + "\\Logs";
  MakeDirectories(logs);
  EXPECT_EQ(uninstall::RunCommand("\"" + InstalledUninstaller() + "\" /S /LOG=" + logs +
                                  "\\uninstall.log"),
            ExitAlreadyRunning);
  SetupRun logged("/S /LOG=" + logs + "\\setup.log");
  EXPECT_EQ(logged.WaitForExit(), ExitAlreadyRunning);
  for (const char* name : {"uninstall.log", "setup.log"}) {
    SCOPED_TRACE(name);
    const std::string log = ReadFileText(logs + "\\" + name);
    const std::string program = name[0] == 's' ? "Tavlo Setup" : "Tavlo Uninstaller";
    EXPECT_EQ(log.rfind(program + " 3.0.57\r\nCommand line: /S /LOG=", 0), 0u) << log;
    EXPECT_NE(log.find("\r\nSetup or the uninstaller of Tavlo is already running."),
              std::string::npos) << log;
    const std::string last = "\r\nExit code 1618: another Setup or Uninstall of Tavlo is running\r\n";
    EXPECT_EQ(log.size() - log.rfind(last), last.size()) << log;
  }
  // A log another run holds, as the run holding the claim would hold its own: the code is
  // still the one that tells why nothing was done, and the file is as that run left it.
  {
    const std::string held = logs + "\\held.log";
    Handle other(CreateFileA(held.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(other.valid());
    SetupRun refused("/S /LOG=" + held);
    EXPECT_EQ(refused.WaitForExit(), ExitAlreadyRunning);
    EXPECT_EQ(uninstall::RunCommand("\"" + InstalledUninstaller() + "\" /S /LOG=" + held),
              ExitAlreadyRunning);
    other.Reset(nullptr);
    EXPECT_EQ(ReadFileText(held), "");
  }
  wizard::CancelAndExit(sheet, setup.id());
  EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
  EXPECT_TRUE(FileExists(kDefault + "\\Uninstall.dat"));
}

// Setup, started while the uninstaller asks its question, and again while its temporary copy
// shows the closing message, its first process long ended: the claim passed to the copy.
TEST_F(SingleRun, SetupWhileTheUninstallerRuns) {
  flows::InstallCompletely();
  ProgramRun first(InstalledUninstaller(), "", kDefault);
  HWND question = driver::WaitForDialog(uninstall::Caption, IDYES, first.id());
  ASSERT_NE(question, nullptr);
  ExpectSetupRefused();
  driver::Press(question, IDYES);
  ASSERT_EQ(first.WaitForExit(), ExitSuccess);
  HWND closing = driver::WaitForDialog(uninstall::Caption, IDOK, driver::AnyProcess);
  ASSERT_NE(closing, nullptr);
  ExpectSetupRefused();
  EXPECT_EQ(uninstall::CloseMessage(), "Tavlo was successfully removed from your computer.");

  SetupRun later;
  HWND sheet = wizard::WaitForSheet(later.id());
  ASSERT_NE(sheet, nullptr);
  wizard::CancelAndExit(sheet, later.id());
  EXPECT_EQ(later.WaitForExit(), ExitUserCancelled);
}

// Killed at its question, and its copy killed while it asks whether to retry a file in use:
// each time the uninstaller starts again, asks again, and in the end removes everything.
TEST_F(SingleRun, TheUninstallerKilledAndStartedAgain) {
  const Snapshot before = flows::TakeSystemSnapshot();
  flows::InstallCompletely();
  {
    ProgramRun first(InstalledUninstaller(), "", kDefault);
    ASSERT_NE(driver::WaitForDialog(uninstall::Caption, IDYES, first.id()), nullptr);
    first.KillRun();
    EXPECT_EQ(first.WaitForExit(), 1);
  }
  {
    // The game's file held open without sharing, as a running game holds it.
    Handle held(CreateFileA((kDefault + "\\Tavlo.exe").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());
    ProgramRun first(InstalledUninstaller(), "", kDefault);
    ASSERT_TRUE(uninstall::ConfirmRemoval(first.id()));
    EXPECT_EQ(first.WaitForExit(), ExitSuccess);
    HWND retry = driver::WaitForDialog(uninstall::Caption, IDRETRY, driver::AnyProcess);
    ASSERT_NE(retry, nullptr);
    DWORD copyId = 0;
    GetWindowThreadProcessId(retry, &copyId);
    Handle copy(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, copyId));
    ASSERT_TRUE(copy.valid());
    TerminateProcess(copy.get(), 1);
    EXPECT_EQ(WaitForSingleObject(copy.get(), 15000), WAIT_OBJECT_0);
  }
  EXPECT_EQ(uninstall::RemoveLikeAUser(InstalledUninstaller(), kDefault),
            "Tavlo was successfully removed from your computer.");
  EXPECT_EQ(Differences(before, flows::TakeSystemSnapshot()), "");
}
