// Setup.exe and Uninstall.exe started by a user without administrator rights: the program
// starts itself again with them (one process waiting, the other with the hand-over switch)
// and the elevated one does the run; what the install starts at its end, the process the
// user started starts. Under Wine every process is an elevated administrator's, with no
// prompt; a test plays the user by starting the program with that token's linked limited
// token, whose processes stay limited (Wine elevates nothing), so the elevated process here
// runs limited too: it has been handed the run and never starts itself again.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/exit_codes.h"
#include "common/product.h"
#include "common/owners.h"
#include "common/text.h"
#include "setup/handover/start_request.h"
#include "tests/flows/setup_run.h"
#include "tests/flows/starting_points.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/program_run.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"
#include "tests/support/uninstall_driver.h"
#include "tests/support/wizard_driver.h"

namespace {

using flows::kDefault;
using flows::Start;

const std::string kLogFolder = "C:\\ElevationFlow";
const std::string kLog = kLogFolder + "\\setup.log";

// Every elevated process a test saw, to be ended when a failing test leaves it running.
std::vector<DWORD> seenElevated;

// The process a first Setup started: the elevated one, once it is there; 0 when the first
// ended without starting one.
DWORD ElevatedOf(ProgramRun& first, const char* name = "Setup.exe") {
  const DWORD child = WaitForElevated(first, name);
  if (child != 0) seenElevated.push_back(child);
  return child;
}

// The process that owns the first window of that class, and the process that started it.
struct Started {
  DWORD process = 0, parent = 0;
};
Started CloseStarted(const char* windowClass) {
  Started started;
  HWND window = driver::WaitForWindow(windowClass, nullptr, driver::AnyProcess);
  if (window == nullptr) return started;
  GetWindowThreadProcessId(window, &started.process);
  started.parent = ParentOf(started.process);
  PostMessageA(window, WM_CLOSE, 0, 0);
  return started;
}

// Where each text begins in the log, in order; npos for the first one missing.
size_t FindInOrder(const std::string& log, const std::vector<std::string>& texts) {
  size_t at = 0;
  for (const std::string& text : texts) {
    at = log.find(text, at);
    if (at == std::string::npos) return at;
    at += text.size();
  }
  return at;
}

class ElevationFlow : public testing::Test {
 protected:
  void SetUp() override {
    flows::CleanUp();
    DeleteTree(kLogFolder);
    CreateDirectoryA(kLogFolder.c_str(), nullptr);
  }
  void TearDown() override {
    for (DWORD id : seenElevated) {
      Handle left(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
      if (left.valid() && WaitForSingleObject(left.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(left.get(), 1);
        WaitForSingleObject(left.get(), 5000);
      }
    }
    seenElevated.clear();
    flows::CleanUp();
    DeleteTree(kLogFolder);
  }
};

}  // namespace

// The test's own footing: the limited token gives a process without administrator rights.
TEST_F(ElevationFlow, TheLimitedTokenRunsWithoutAdministratorRights) {
  ASSERT_TRUE(ProcessHasAdministratorRights(GetCurrentProcessId()));
  SetupRun setup("", "", RunAs::LimitedUser);
  ASSERT_TRUE(setup.started());
  EXPECT_FALSE(ProcessHasAdministratorRights(setup.id()));
  const DWORD elevated = ElevatedOf(setup);
  ASSERT_NE(elevated, 0u) << "Setup " << setup.Fate();
  HWND sheet = wizard::WaitForSheet(elevated);
  ASSERT_NE(sheet, nullptr);
  wizard::CancelAndExit(sheet, elevated);
  EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
}

// The whole wizard: the first process waits while the elevated one shows the wizard and
// installs what an elevated start installs; the readme and the game are then started by the
// first process, as the user, never by the elevated one. The log holds both processes'
// lines, in the order they ran.
TEST_F(ElevationFlow, TheWizardRunsElevatedAndTheUserStartsTheReadmeAndTheGame) {
  DWORD firstId = 0, elevated = 0;
  {
    SetupRun first("/LOG=" + kLog, "", RunAs::LimitedUser);
    firstId = first.id();
    elevated = ElevatedOf(first);
    ASSERT_NE(elevated, 0u) << "Setup " << first.Fate();
    HWND sheet = wizard::WaitForSheet(elevated);
    ASSERT_NE(sheet, nullptr) << driver::WindowsOf(elevated);
    EXPECT_TRUE(driver::WindowsOf(firstId).find("Tavlo") == std::string::npos)
        << "the first process shows " << driver::WindowsOf(firstId);
    wizard::WalkToFinish(sheet, elevated);
    EXPECT_EQ(first.WaitForExit(), ExitSuccess);
  }
  for (const char* windowClass : {"TavloGame", "Notepad"}) {
    SCOPED_TRACE(windowClass);
    Started started = CloseStarted(windowClass);
    ASSERT_NE(started.process, 0u) << "not started";
    EXPECT_EQ(started.parent, firstId);
    EXPECT_NE(started.parent, elevated);
    EXPECT_FALSE(ProcessHasAdministratorRights(started.process));
  }
  flows::ExpectFinishedInstall(Start::Fresh);

  const std::string log = ReadFileText(kLog);
  const std::string first = std::to_string(firstId);
  EXPECT_NE(FindInOrder(log, {"Command line: /LOG=" + kLog,
                              "Without administrator rights: Setup starts itself again with them",
                              "Command line: /HANDOVER=" + first + ":",
                              "File written: " + kDefault + "\\Tavlo.exe",
                              "Asked the Setup that the user started to start them",
                              "Exit code 0: installed",
                              "Setup with administrator rights ended with exit code 0",
                              "Started: " + kDefault + "\\ReadMe.txt",
                              "Started: " + kDefault + "\\Tavlo.exe",
                              "Exit code 0: installed"}),
            std::string::npos)
      << log;
}

// An install by a user without administrator rights leaves what an elevated one leaves:
// the same files, keys and record, byte for byte (links aside, which hold their times).
TEST_F(ElevationFlow, AnInstallWithoutRightsLeavesWhatAnElevatedOneLeaves) {
  ProgramRun elevatedRun(HostPath(SETUP_EXE_PATH), "/S");
  ASSERT_EQ(elevatedRun.WaitForExit(), ExitSuccess);
  const Snapshot elevatedInstall = flows::TakeSystemSnapshot();
  const std::string elevatedRecord = ReadFileText(kDefault + "\\Uninstall.dat");
  flows::CleanUp();

  SetupRun first("/S", "", RunAs::LimitedUser);
  ASSERT_NE(ElevatedOf(first), 0u) << "Setup " << first.Fate();
  ASSERT_EQ(first.WaitForExit(), ExitSuccess);
  EXPECT_EQ(ReadFileText(kDefault + "\\Uninstall.dat"), elevatedRecord);
  Snapshot withoutLinks[2];
  int i = 0;
  for (const Snapshot& snapshot : {elevatedInstall, flows::TakeSystemSnapshot()}) {
    for (const std::string& line : snapshot)
      if (line.find(".lnk,") == std::string::npos) withoutLinks[i].insert(line);
    ++i;
  }
  EXPECT_EQ(Differences(withoutLinks[0], withoutLinks[1]), "");
  flows::ExpectNothingStarted();
}

// The modes end with the codes they always had, in the process the user started; a bad line
// ends there at once, before any elevated process.
TEST_F(ElevationFlow, EachModeEndsWithItsCodeInTheFirstProcess) {
  const struct {
    const char* arguments;
    bool elevates;
    int code;
  } cases[] = {
      {"/S /X", false, ExitBadCommandLine},
      {"/S /?", false, ExitBadCommandLine},
      {"/P /NODESKTOP", true, ExitSuccess},
      {"/S /D=C:\\ElevationFlow\\Tavlo", true, ExitSuccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    SetupRun first(c.arguments, "", RunAs::LimitedUser);
    DWORD elevated = ElevatedOf(first);
    EXPECT_EQ(elevated != 0, c.elevates) << "started " << elevated;
    EXPECT_EQ(first.WaitForExit(), c.code);
  }
  EXPECT_TRUE(FileExists("C:\\ElevationFlow\\Tavlo\\Tavlo.exe"));
  flows::ExpectNothingStarted();

  // Cancelled in the elevated process's progress window: 1602, nothing left.
  const Snapshot before = flows::TakeSystemSnapshot();
  SetupRun first("/P /D=" + kDefault, "", RunAs::LimitedUser);
  const DWORD elevated = ElevatedOf(first);
  ASSERT_NE(elevated, 0u);
  driver::CancelInstallWhenStatus("Copying ", elevated).join();
  EXPECT_EQ(first.WaitForExit(), ExitUserCancelled);
  EXPECT_EQ(Differences(before, flows::TakeSystemSnapshot()), "");
}

// While a run holds the claim, another start says so and ends with 1618 before it elevates;
// one that names the first process and its claim on its line, but was not started by it,
// gets no claim from it either: it has no first process, and ends with 1603.
TEST_F(ElevationFlow, TheClaimHoldsAcrossTheHandOver) {
  SetupRun first("/LOG=" + kLog, "", RunAs::LimitedUser);
  const DWORD elevated = ElevatedOf(first);
  ASSERT_NE(elevated, 0u);
  HWND sheet = wizard::WaitForSheet(elevated);
  ASSERT_NE(sheet, nullptr);
  // The elevated process's line names the first process and its claim.
  const std::string log = ReadFileText(kLog);
  const size_t at = log.find("/HANDOVER=");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string handover = log.substr(at, log.find(' ', at) - at);
  for (RunAs as : {RunAs::LimitedUser, RunAs::Administrator}) {
    for (const std::string& arguments : {std::string("/S"), "/S " + handover}) {
      SCOPED_TRACE(arguments);
      SetupRun second(arguments, "", as);
      EXPECT_EQ(second.WaitForExit(), arguments == "/S" ? ExitAlreadyRunning : ExitFailed);
      EXPECT_TRUE(ChildrenOf(second.id(), "Setup.exe").empty());
    }
  }
  wizard::CancelAndExit(sheet, elevated);
  EXPECT_EQ(first.WaitForExit(), ExitUserCancelled);
}

// A start with the hand-over switch that no Setup made (a process that is no Setup or is
// gone, a handle that is no claim, a number that is nothing) has no first process: nobody
// holds the run for it, asked whom to install for, or waits to start what it installs. It
// changes nothing, never elevates, and ends as a failure, saying so in the log.
TEST_F(ElevationFlow, AHandOverSwitchFromAnyoneElseEndsTheRun) {
  Handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  ProgramRun other(HostPath(SETUP_EXE_PATH), "");  // a process that is not the parent
  HWND sheet = wizard::WaitForSheet(other.id());
  ASSERT_NE(sheet, nullptr);
  wizard::CancelAndExit(sheet, other.id());
  ASSERT_EQ(other.WaitForExit(), ExitUserCancelled);
  const std::string self = std::to_string(GetCurrentProcessId());
  const std::string handles[] = {
      self + ":" + std::to_string(reinterpret_cast<uintptr_t>(event.get())),
      std::to_string(other.id()) + ":4",
      self + ":77777",
  };
  for (const std::string& handover : handles) {
    SCOPED_TRACE(handover);
    const Snapshot before = flows::TakeSystemSnapshot();
    SetupRun stranger("/HANDOVER=" + handover + " /S /LOG=" + kLog, "", RunAs::LimitedUser);
    EXPECT_EQ(stranger.WaitForExit(), ExitFailed);
    EXPECT_TRUE(ChildrenOf(stranger.id(), "Setup.exe").empty());
    const std::string log = ReadFileText(kLog);
    EXPECT_NE(FindInOrder(log, {"Command line: /HANDOVER=" + handover,
                                "Started to take over a run, but the Setup that started it is "
                                "gone or did not start it: nothing is done",
                                "Exit code 1603"}),
              std::string::npos)
        << log;
    EXPECT_EQ(Differences(before, flows::TakeSystemSnapshot()), "");
  }
}

// A run killed in its elevated process: the next start by the user is handed over too, and
// its elevated process carries out the journal before anything else, as a single one does.
TEST_F(ElevationFlow, ARunKilledInTheElevatedProcessIsUndoneByTheNextOne) {
  const Snapshot before = flows::TakeSystemSnapshot();
  {
    SetupRun first("", "", RunAs::LimitedUser);
    const DWORD elevatedId = ElevatedOf(first);
    ASSERT_NE(elevatedId, 0u);
    HWND sheet = wizard::WaitForSheet(elevatedId);
    ASSERT_NE(sheet, nullptr);
    HWND question = nullptr;
    std::thread user(
        [&] { question = driver::OpenCancelQuestionWhenStatus("Copying Sounds\\", elevatedId); });
    wizard::Choices choices;
    choices.readmeAndGame = true;
    wizard::WalkToFinish(sheet, elevatedId, choices);
    user.join();
    ASSERT_NE(question, nullptr);
    Handle elevated(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, elevatedId));
    ASSERT_TRUE(elevated.valid());
    TerminateProcess(elevated.get(), 1);
    // The first process ends with the elevated one's code, and starts nothing.
    EXPECT_EQ(first.WaitForExit(), 1);
  }
  flows::ExpectNothingStarted();

  SetupRun next("", "", RunAs::LimitedUser);
  const DWORD elevated = ElevatedOf(next);
  ASSERT_NE(elevated, 0u);
  const std::string message = AcknowledgeMessage(elevated);
  EXPECT_EQ(message.rfind("The last run of Tavlo Setup was interrupted before it could finish.",
                          0),
            0u)
      << message;
  HWND sheet = wizard::WaitForSheet(elevated);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Differences(before, flows::TakeSystemSnapshot()), "");
  wizard::CancelAndExit(sheet, elevated);
  EXPECT_EQ(next.WaitForExit(), ExitUserCancelled);
}

// Nobody but the elevated process is heard on the first process's pipe: a well-formed
// request from another process gets no receipt and starts nothing, and the run goes on.
TEST_F(ElevationFlow, TheFirstProcessHearsItsElevatedProcessAlone) {
  // What a request that was heard would start.
  const std::string strangers = kLogFolder + "\\Stranger";
  ASSERT_TRUE(CreateDirectoryA(strangers.c_str(), nullptr));
  ASSERT_TRUE(CopyFileA(StandinPath("Tavlo.exe").c_str(), (strangers + "\\Tavlo.exe").c_str(),
                        TRUE));
  SetupRun first("", "", RunAs::LimitedUser);
  const DWORD elevated = ElevatedOf(first);
  ASSERT_NE(elevated, 0u);
  HWND sheet = wizard::WaitForSheet(elevated);
  ASSERT_NE(sheet, nullptr);

  StartRequest request;
  request.readme = request.game = true;
  CopyText(request.directory, strangers.c_str());
  unsigned char bytes[StartRequestSize];
  ASSERT_TRUE(EncodeStartRequest(request, bytes));
  const std::string pipe =
      "\\\\.\\pipe\\Quindle Software Tavlo Setup " + std::to_string(first.id());
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The one instance comes free again once the first process has let the last client go.
    ASSERT_TRUE(WaitNamedPipeA(pipe.c_str(), 30000)) << "error " << GetLastError();
    Handle client(CreateFileA(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(client.valid()) << "error " << GetLastError();
    DWORD mode = PIPE_READMODE_MESSAGE, written = 0, read = 0;
    SetNamedPipeHandleState(client.get(), &mode, nullptr, nullptr);
    WriteFile(client.get(), bytes, sizeof bytes, &written, nullptr);
    unsigned char receipt = 0;
    EXPECT_FALSE(ReadFile(client.get(), &receipt, 1, &read, nullptr) && read == 1);
  }
  wizard::Choices choices;
  choices.readmeAndGame = false;
  wizard::WalkToFinish(sheet, elevated, choices);
  EXPECT_EQ(first.WaitForExit(), ExitSuccess);
  flows::ExpectNothingStarted();
  flows::ExpectFinishedInstall(Start::Fresh);
}

// The first process ended while the elevated one runs (killed from Task Manager): the run
// still finishes, holding the claim it took over, but nothing is started after it: never the
// readme or the game as the administrator in the user's place.
TEST_F(ElevationFlow, WithTheFirstProcessGoneTheRunStartsNothing) {
  SetupRun first("/LOG=" + kLog, "", RunAs::LimitedUser);
  const DWORD elevatedId = ElevatedOf(first);
  ASSERT_NE(elevatedId, 0u);
  Handle elevated(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, elevatedId));
  ASSERT_TRUE(elevated.valid());
  HWND sheet = wizard::WaitForSheet(elevatedId);
  ASSERT_NE(sheet, nullptr);
  TerminateProcess(first.handle(), 1);
  ASSERT_EQ(first.WaitForExit(), 1);
  // The claim is still held: by the elevated process alone now.
  SetupRun second("/S");
  EXPECT_EQ(second.WaitForExit(), ExitAlreadyRunning);
  wizard::WalkToFinish(sheet, elevatedId);
  ASSERT_EQ(WaitForSingleObject(elevated.get(), 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(elevated.get(), &code);
  EXPECT_EQ(code, DWORD(ExitSuccess));
  flows::ExpectNothingStarted();
  flows::ExpectFinishedInstall(Start::Fresh);
  const std::string log = ReadFileText(kLog);
  EXPECT_NE(log.find("Error: Can't ask the Setup that the user started to start them"),
            std::string::npos)
      << log;
}

// The uninstaller started by the user from the installation: its own file starts again with
// administrator rights and removes it all; the first process ends with that code.
TEST_F(ElevationFlow, TheUninstallerElevatesAndRemoves) {
  const Snapshot before = flows::TakeSystemSnapshot();
  ProgramRun install(HostPath(SETUP_EXE_PATH), "/S");
  ASSERT_EQ(install.WaitForExit(), ExitSuccess);
  ProgramRun uninstall(kDefault + "\\Uninstall.exe", "/S /LOG=" + kLog, kLogFolder, nullptr,
                       RunAs::LimitedUser);
  const DWORD elevated = ElevatedOf(uninstall, "Uninstall.exe");
  ASSERT_NE(elevated, 0u) << "Uninstall " << uninstall.Fate();
  EXPECT_EQ(uninstall.WaitForExit(), ExitSuccess);
  EXPECT_EQ(Differences(before, flows::TakeSystemSnapshot()), "");
  const std::string log = ReadFileText(kLog);
  EXPECT_NE(FindInOrder(log, {"the uninstaller starts itself again with them",
                              "Command line: /HANDOVER=" + std::to_string(uninstall.id()) + ":",
                              "Tavlo Uninstaller (temporary copy)", "Exit code 0: removed"}),
            std::string::npos)
      << log;
}

// With its question: the elevated process asks, and the user's answer is the first process's
// code: No ends it with 1602 and removes nothing; Yes hands the removal to the temporary copy
// that the elevated process made, and the first process ends with 0 as ever.
TEST_F(ElevationFlow, TheUninstallersQuestionComesFromTheElevatedProcess) {
  const Snapshot before = flows::TakeSystemSnapshot();
  ProgramRun install(HostPath(SETUP_EXE_PATH), "/S");
  ASSERT_EQ(install.WaitForExit(), ExitSuccess);
  const Snapshot installed = flows::TakeSystemSnapshot();
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    ProgramRun first(kDefault + "\\Uninstall.exe", "", kDefault, nullptr, RunAs::LimitedUser);
    const DWORD elevated = ElevatedOf(first, "Uninstall.exe");
    ASSERT_NE(elevated, 0u) << "Uninstall " << first.Fate();
    HWND question = driver::WaitForDialog(uninstall::Caption, IDYES, elevated);
    ASSERT_NE(question, nullptr) << driver::WindowsOf(elevated);
    EXPECT_TRUE(driver::WindowsOf(first.id()).find("Tavlo") == std::string::npos);
    driver::Press(question, yes ? IDYES : IDNO);
    EXPECT_EQ(first.WaitForExit(), yes ? ExitSuccess : ExitUserCancelled);
    if (yes) {
      EXPECT_EQ(uninstall::CloseMessage(), "Tavlo was successfully removed from your computer.");
      EXPECT_EQ(Differences(before, flows::TakeSystemSnapshot()), "");
    } else {
      EXPECT_EQ(Differences(installed, flows::TakeSystemSnapshot()), "");
    }
  }
}
