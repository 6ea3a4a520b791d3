// The entry point: the command line, the claim that no other Setup or Uninstall runs, the
// start of itself with administrator rights where it has none (setup/handover.h), the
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
#include "setup/handover.h"
#include "setup/install/install.h"
#include "setup/report_error.h"
#include "setup/state.h"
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
    "/GROUP=name\tthe program group in the Start menu\n"
    "/NODESKTOP\tno shortcut on the desktop\n"
    "/LOG=path\ta log of the run, in plain text\n"
    "/D=path\tthe destination directory; last, without quotes\n"
    "/?\tthis list; with /S or /P it goes to the log, and the run ends with 1639\n\n"
    "Exit codes: 0 installed, 3010 a restart finishes the installation, 1602 cancelled, "
    "1603 failed, 32 a file is in use, 112 not enough space, 1618 another Setup is running, "
    "1622 the log cannot be written, 1638 a newer or incompatible version is installed, "
    "1639 bad command line.";

const char* FaultText(CommandLineFault fault) {
  switch (fault) {
    case CommandLineFault::NotOurs: return "not a switch of Setup";
    case CommandLineFault::BadValue: return "a value that cannot be used";
    case CommandLineFault::TwoModes: return "both /S and /P";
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

// The whole run from its command line to its exit code. Without /S or /P what is not ours
// is passed over; with them it ends the run before anything is done.
int RunSetup(HWND owner, const char* commandLine, const SetupOptions& options) {
  if (options.help && options.mode == RunMode::Wizard) {
    MessageBoxA(owner, kSwitches, InstallationTitle, MB_OK | MB_ICONINFORMATION);
    return ExitSuccess;
  }
  setupState.mode = options.mode;
  // Held until the run ends; taken before the log is opened, which the other run may be
  // writing. Started with administrator rights by the first process of this run, which
  // holds the claim: taken over from it, so that nobody starts in between.
  RunClaim claim;
  const bool handedOver = options.hasHandover && claim.AdoptFrom(options.handover);
  if (!handedOver && !claim.Take()) {
    // Its own log all the same. The other run may be writing that very file: it is added
    // to, never cut, and shared as the log always is; where it cannot be opened, the exit
    // code alone tells.
    if (options.hasLog && OpenRunLog(options.log, true)) LogStart("Tavlo Setup", commandLine);
    TellUser(AlreadyRunningText, true);
    return ExitAlreadyRunning;
  }
  // The first process made the log: this one adds to it.
  if (options.hasLog && !OpenRunLog(options.log, handedOver)) {
    ReportSystemError(owner, GetLastError(), "Can't create file %s", options.log);
    return ExitLogFailure;
  }
  LogStart("Tavlo Setup", commandLine);
  if (options.hasHandover && !handedOver)
    LogLine("Started to take over a run, but not by the Setup that holds its claim: a run "
            "like any other");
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
  // A process started with the hand-over switch never starts itself again, whatever its
  // rights: one the first process started has done its part, and anyone else's start is a
  // plain run.
  if (handedOver) setupState.firstProcessId = options.handover.processId;
  else if (!options.hasHandover && !HasAdministratorRights())
    return HandOverToElevatedProcess(commandLine, options, claim.get());
  // Before anything looks at the machine: what an earlier installation left must be whole.
  char message[1024];
  const RecoveryReport recovery = RecoverUnfinishedRun(message, sizeof message);
  const bool unfinished = recovery.outcome == RecoveryReport::Outcome::Unfinished;
  if (message[0] != '\0') TellUser(message, unfinished);
  // Nothing else may change the machine before a later start has put the rest back.
  if (unfinished) return recovery.blocked[0] != '\0' ? ExitFileInUse : ExitFailed;
  if (FAILED(SHGetMalloc(&setupState.shellAllocator))) return ExitFailed;
  return ExitCodeAfterRecovery(recovery, ChooseAndInstall(owner, options));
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
