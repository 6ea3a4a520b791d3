// The entry point: the command line, the claim that no other Setup or Uninstall runs, the
// start of itself with administrator rights where it has none (setup/handover/handover.h), the
// journal of an earlier run that did not end carried out, a hidden owner window for every
// dialog of the run, detection, the space estimate, the choices (the wizard, or the switches
// alone) and the install; then an ordinary message loop ends the process with the run's exit
// code.
#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "common/elevation.h"
#include "common/exit_codes.h"
#include "common/product.h"
#include "common/run_log.h"
#include "common/system_dll.h"
#include "recovery/recover.h"
#include "recovery/single_run.h"
#include "setup/catalogue.h"
#include "setup/command_line.h"
#include "setup/detect.h"
#include "setup/handover/handover.h"
#include "setup/install/install.h"
#include "setup/report_error.h"
#include "setup/state.h"
#include "setup/scope_choice.h"
#include "setup/wizard/scope_dialog.h"
#include "setup/wizard/unattended.h"
#include "setup/wizard/wizard.h"

namespace {

LRESULT CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void RegisterSetupWindowClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = SetupWindowProc;
  windowClass.hInstance = instance;
  // No icon carries this name (the icon group is 501), so the class has none; the window
  // is never shown.
  windowClass.hIcon = LoadIconA(instance, "Setupicon");
  windowClass.hIconSm = LoadIconA(instance, "Setupicon");
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = SetupWindowClass;
  RegisterClassExA(&windowClass);
}

HFONT CreateTitleFont() {
  return CreateFontA(24, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, "Arial");
}

// Never shown; placed so that windows positioned relative to their owner (the progress
// window) appear near the middle of the screen.
HWND CreateSetupWindow(HINSTANCE instance) {
  int x = GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 220;
  int y = GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 160;
  return CreateWindowExA(0, SetupWindowClass, "", WS_POPUP, x, y, 1, 1, nullptr, nullptr,
                         instance, nullptr);
}

constexpr const char* kSwitches =
    "Setup.exe [/S | /P] [/GROUP=name] [/NODESKTOP] [/LOG=path] [/D=path]\n\n"
    "/S\tsilent: no window; the wizard's choices, changed by the switches below\n"
    "/P\tlike /S, with the progress window and its Cancel\n"
    "/ALLUSERS\tfor all users, with administrator rights (so do /S and /P without either)\n"
    "/CURRENTUSER\tfor you alone, without administrator rights\n"
    "/GROUP=name\tthe program group in the Start menu\n"
    "/NODESKTOP\tno shortcut on the desktop\n"
    "/LOG=path\ta log of the run, in plain text\n"
    "/D=path\tthe destination directory; last, without quotes\n"
    "/?\tthis list; with /S or /P it goes to the log, and the run ends with 1639\n\n"
    "Exit codes: 0 installed, 3010 a restart finishes the installation, 1602 cancelled, "
    "1603 failed, 32 a file is in use, 112 not enough space, 1618 another Setup is running, "
    "1622 the log cannot be written, 1638 a newer or incompatible version is installed (or "
    "one for the other scope), "
    "1639 bad command line.";

const char* FaultText(CommandLineFault fault) {
  switch (fault) {
    case CommandLineFault::NotOurs: return "not a switch of Setup";
    case CommandLineFault::BadValue: return "a value that cannot be used";
    case CommandLineFault::TwoModes: return "both /S and /P";
    case CommandLineFault::TwoScopes: return "both /ALLUSERS and /CURRENTUSER";
    case CommandLineFault::None: break;
  }
  return "";
}

// The list of switches in the log, a line of the log for each of its lines.
void LogSwitches() {
  for (const char* line = kSwitches; *line != '\0';) {
    const char* end = strchr(line, '\n');
    int length = int(end != nullptr ? end - line : strlen(line));
    if (length > 0) LogLine("%.*s", length, line);
    line += length + (end != nullptr);
  }
}

// The choices, then the install: the wizard's with a person, else the switches' alone.
int ChooseAndInstall(HWND owner, const SetupOptions& options) {
  if (FAILED(SHGetMalloc(&setupState.shellAllocator))) return ExitFailed;
  SetDefaultChoices();
  DetectPreviousInstall();
  EstimateInstallSize();
  TakeSwitches(options);
  if (setupState.mode == RunMode::Wizard) {
    switch (RunWizard(owner)) {
      case WizardEnd::Finish: return RunInstall(owner);
      case WizardEnd::Cancel: return ExitUserCancelled;
      case WizardEnd::NotShown: return ExitFailed;
    }
  }
  int decision = DecideWithoutWizard(options);
  return decision == ExitSuccess ? RunInstall(owner) : decision;
}

// The log begun and the command line judged: ExitSuccess to go on, else the run's code.
// Without /S or /P what is not ours is passed over; with them it ends the run before
// anything is done. handedOver: this process adds to its first process's log.
int BeginRun(HWND owner, const char* commandLine, const SetupOptions& options,
             bool handedOver) {
  if (options.hasLog && !OpenRunLog(options.log, handedOver)) {
    ReportSystemError(owner, GetLastError(), "Can't create file %s", options.log);
    return ExitLogFailure;
  }
  LogStart("Tavlo Setup", commandLine);
  if (options.fault != CommandLineFault::None) {
    bool refused = options.mode != RunMode::Wizard;
    LogLine("%s: %s, %s", refused ? "Bad command line" : "Passed over", options.faultArgument,
            FaultText(options.fault));
    if (refused) return ExitBadCommandLine;
  }
  // /S and /P show no window, not even this list: the log has it, and nothing is installed.
  if (options.help) {
    LogLine("Bad command line: /? shows a window, which /S and /P never do; the switches:");
    LogSwitches();
    return ExitBadCommandLine;
  }
  return ExitSuccess;
}

// Another run holds a claim this one needs. Its own log all the same: the other run may be
// writing that very file, so it is added to, never cut, and shared as the log always is;
// where it cannot be opened, the exit code alone tells.
int AlreadyRunning(const char* commandLine, const SetupOptions& options, bool logOpen) {
  if (!logOpen && options.hasLog && OpenRunLog(options.log, true))
    LogStart("Tavlo Setup", commandLine);
  TellUser(AlreadyRunningText, true);
  return ExitAlreadyRunning;
}

// Carries out what a run of the scope that did not end left, before anything looks at the
// places it may have changed. ExitSuccess to go on, else the run's code: nothing else may
// change those places before a later start has put the rest back.
int RecoverPlaces(InstallScope scope, RecoveryReport& report) {
  char message[RecoveryMessageSize];
  report = RecoverUnfinishedRun(scope, message, sizeof message);
  const bool unfinished = report.outcome == RecoveryReport::Outcome::Unfinished;
  if (message[0] != '\0') TellUser(message, unfinished);
  if (unfinished) return report.blocked[0] != '\0' ? ExitFileInUse : ExitFailed;
  return ExitSuccess;
}

// An earlier installation keeps its scope: one of each would be two installations of the
// one game, each unaware of the other.
constexpr const char* InstalledForAllUsersText =
    "Tavlo is installed for all users of this computer. To install it for you alone, "
    "uninstall that installation first.";
constexpr const char* InstalledForYouAloneText =
    "Tavlo is installed for you alone. To install it for all users, uninstall that "
    "installation first.";

// Whom the run installs for, into setupState.scope: an earlier installation, the switches,
// or the user's answer (ChooseScope). ExitSuccess to go on; ExitUserCancelled when the user
// cancelled the question, ExitProductVersion when a switch names the other scope than the
// earlier installation's.
int DecideScope(HWND owner, const SetupOptions& options) {
  ScopeFacts facts;
  facts.chosen = options.scope;
  facts.mode = options.mode;
  facts.machineInstallation = HasEarlierInstallation(InstallScope::AllUsers);
  facts.userInstallation = HasEarlierInstallation(InstallScope::CurrentUser);
  facts.administrator = IsAdministratorsMember();
  const ScopeChoice choice = ChooseScope(facts);
  setupState.scope = choice.scope;
  const bool allUsers = choice.scope == InstallScope::AllUsers;
  if (choice.outcome == ScopeOutcome::Contradicts) {
    TellUser(allUsers ? InstalledForAllUsersText : InstalledForYouAloneText, true);
    return ExitProductVersion;
  }
  if (choice.outcome == ScopeOutcome::Ask) {
    const ScopeAnswer answer = AskScope(owner, setupState.scope);
    // A question that could not be asked is a failure, not the user's Cancel.
    if (answer == ScopeAnswer::NotShown) {
      ReportSystemError(owner, GetLastError(),
                        "Can't show the question of whom to install for");
      return ExitFailed;
    }
    LogLine("Question: install for all users or for you alone? Answer: %s",
            answer == ScopeAnswer::Cancelled  ? "Cancel"
            : answer == ScopeAnswer::AllUsers ? "all users"
                                              : "for me only");
    if (answer == ScopeAnswer::Cancelled) return ExitUserCancelled;
    setupState.scope =
        answer == ScopeAnswer::AllUsers ? InstallScope::AllUsers : InstallScope::CurrentUser;
  }
  LogLine("Installation for: %s",
          setupState.scope == InstallScope::AllUsers ? "all users" : "the current user alone");
  return ExitSuccess;
}

// The machine's places made whole, then the choices and the install for all users.
int InstallAfterMachinesRecovery(HWND owner, const SetupOptions& options) {
  RecoveryReport recovery;
  int code = RecoverPlaces(InstallScope::AllUsers, recovery);
  if (code != ExitSuccess) return code;
  return ExitCodeAfterRecovery(recovery, ChooseAndInstall(owner, options));
}

// The run of a process that decides its own scope. It holds its user's claim until the run
// ends, and an elevated one the machine's too: it may act on the machine's places whatever
// it installs. Both are taken before the log is opened, which another run may be writing.
// Then the places it may act on are made whole (the machine's first, as it always was),
// before anything looks at them, and the scope is decided. A run for all users without
// administrator rights takes the machine's claim then, and goes on in an elevated process.
int RunAsFirstProcess(HWND owner, const char* commandLine, const SetupOptions& options) {
  RunClaim usersClaim, claim;
  const bool elevated = HasAdministratorRights();
  if (!usersClaim.TakeUsers() || (elevated && !claim.Take()))
    return AlreadyRunning(commandLine, options, false);
  int code = BeginRun(owner, commandLine, options, false);
  RecoveryReport usersRecovery, recovery;
  if (code == ExitSuccess && elevated) code = RecoverPlaces(InstallScope::AllUsers, recovery);
  if (code == ExitSuccess) code = RecoverPlaces(InstallScope::CurrentUser, usersRecovery);
  if (code == ExitSuccess) code = DecideScope(owner, options);
  if (code != ExitSuccess) return code;
  if (!elevated && RunPlaces().administratorRights) {
    code = claim.Take() ? HandOverToElevatedProcess(commandLine, options, claim.get())
                        : AlreadyRunning(commandLine, options, true);
  } else {
    code = ExitCodeAfterRecovery(recovery, ChooseAndInstall(owner, options));
  }
  return ExitCodeAfterRecovery(usersRecovery, code);
}

// The run of the elevated process that a first process started, holding the machine's
// claim taken over from it (so that nobody started in between): for all users, as that
// process decided.
int RunHandedOver(HWND owner, const char* commandLine, const SetupOptions& options) {
  setupState.firstProcessId = options.handover.processId;
  setupState.scope = InstallScope::AllUsers;
  int code = BeginRun(owner, commandLine, options, true);
  return code == ExitSuccess ? InstallAfterMachinesRecovery(owner, options) : code;
}

// A start with the hand-over switch whose first process is not the one that started it, or
// is gone: nobody holds the run for it, asked whom to install for, or waits to start what it
// installed. It changes nothing and ends; its line goes to the log the switches name.
int NoFirstProcess(const char* commandLine, const SetupOptions& options) {
  if (options.hasLog && OpenRunLog(options.log, true)) LogStart("Tavlo Setup", commandLine);
  LogLine("Started to take over a run, but the Setup that started it is gone or did not start "
          "it: nothing is done");
  return ExitFailed;
}

// The whole run from its command line to its exit code.
int RunSetup(HWND owner, const char* commandLine, const SetupOptions& options) {
  if (options.help && options.mode == RunMode::Wizard) {
    MessageBoxA(owner, kSwitches, InstallationTitle, MB_OK | MB_ICONINFORMATION);
    return ExitSuccess;
  }
  setupState.mode = options.mode;
  if (!options.hasHandover) return RunAsFirstProcess(owner, commandLine, options);
  // Held until the run ends.
  RunClaim claim;
  if (!claim.AdoptFrom(options.handover)) return NoFirstProcess(commandLine, options);
  return RunHandedOver(owner, commandLine, options);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  // Before anything can load a DLL: none is to come from the folder Setup.exe was run from.
  RestrictDllSearchToSystem();
  setupState.instance = instance;
  SetupOptions options = ParseSetupCommandLine(commandLine);
  // A silent run shows nothing, so nothing needs an owner; without a window of its own the
  // system's display (under Wine its X11 driver) is never started for it.
  HWND owner = nullptr;
  if (options.mode != RunMode::Silent) {
    RegisterSetupWindowClass(instance);
    setupState.titleFont = CreateTitleFont();
    owner = CreateSetupWindow(instance);
  }
  int code = RunSetup(owner, commandLine, options);
  LogExit(code, SetupExitMeaning(code));
  PostQuitMessage(code);
  if (setupState.titleFont != nullptr) DeleteObject(setupState.titleFont);
  setupState.titleFont = nullptr;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // Told by the run, not by the quit message: Exit Setup in a warning posts one of its own.
  return code;
}
