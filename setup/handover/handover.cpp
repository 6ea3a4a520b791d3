#include "setup/handover/handover.h"

#include <shellapi.h>

#include "common/elevation.h"
#include "common/exit_codes.h"
#include "common/owners.h"
#include "common/product.h"
#include "common/run_log.h"
#include "common/text.h"
#include "setup/catalogue.h"
#include "setup/handover/request_pipe.h"
#include "setup/handover/start_request.h"
#include "setup/handover/users_shell.h"
#include "setup/state.h"

namespace {

// Opens path, in directory, in this process: it runs as the user.
void OpenHere(const char* path, const char* directory) {
  HINSTANCE result = ShellExecuteA(nullptr, "open", path, nullptr, directory, SW_SHOWNORMAL);
  LogLine("%s %s", reinterpret_cast<INT_PTR>(result) > 32 ? "Started:" : "Could not start:",
          path);
}

// Opens path, in directory, as the user, from a process that runs with administrator rights
// above that user's: through the desktop's shell, or not at all.
void OpenAsTheUser(const char* path, const char* directory) {
  HRESULT result = S_OK;
  if (OpenThroughUsersShell(path, directory, result)) {
    LogLine("Started through the desktop's shell, as the user: %s", path);
    return;
  }
  LogLine("Not started: %s: Setup runs with administrator rights, and the desktop's shell, "
          "which would start it as the user, did not (0x%08lX)",
          path, static_cast<unsigned long>(result));
}

// Only the readme row of this program's own catalogue and the game: nothing the request
// names but the directory they are in. Each opened with open.
void StartHere(const StartRequest& request, void (*open)(const char* path, const char* directory)) {
  FindReadmeRow();
  char path[MAX_PATH];
  if (request.readme && setupState.readmeIndex >= 0 &&
      FormatText(path, sizeof path, "%s\\%s", request.directory,
                 FileTable[setupState.readmeIndex].name))
    open(path, request.directory);
  if (request.game &&
      FormatText(path, sizeof path, "%s\\%s", request.directory, ProductExeName))
    open(path, request.directory);
}

}  // namespace

int HandOverToElevatedProcess(const char* commandLine, const SetupOptions& options,
                              HANDLE claim) {
  LogLine("Without administrator rights: Setup starts itself again with them");
  RequestPipe pipe;
  if (!pipe.Create()) {
    LogFailure("Can't make the pipe for the process with administrator rights", GetLastError());
    return ExitFailed;
  }
  // The elevated process adds to the log from here on.
  CloseRunLog();
  Handle elevated;
  DWORD error = 0;
  bool started = StartElevatedCopyOfSelf(commandLine, claim, elevated, error);
  StartRequest request;
  bool asked = started && pipe.Serve(elevated.get(), request);
  DWORD code = ExitFailed;
  if (started) {
    WaitForEventOrEnd(nullptr, elevated.get());
    if (!GetExitCodeProcess(elevated.get(), &code)) code = ExitFailed;
  }
  if (options.hasLog) OpenRunLog(options.log, true);
  if (!started) {
    LogFailure("Setup was not started with administrator rights", error);
    return ElevationFailureExitCode(error);
  }
  LogLine("Setup with administrator rights ended with exit code %lu", code);
  if (asked) StartHere(request, OpenHere);
  return int(code);
}

void StartChosenPrograms() {
  StartRequest request;
  request.readme = setupState.showReadme && setupState.readmeIndex >= 0;
  request.game = setupState.startGame;
  if (!request.readme && !request.game) return;
  CopyText(request.directory, setupState.destinationDir);
  if (setupState.firstProcessId == 0)
    return StartHere(request, IsElevatedAboveTheUser() ? OpenAsTheUser : OpenHere);
  if (SendRequest(setupState.firstProcessId, request))
    LogLine("Asked the Setup that the user started to start them");
  else
    LogFailure("Can't ask the Setup that the user started to start them", GetLastError());
}
