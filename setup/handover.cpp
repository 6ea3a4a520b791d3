#include "setup/handover.h"

#include <shellapi.h>

#include "common/elevation.h"
#include "common/exit_codes.h"
#include "common/message_pump.h"
#include "common/owners.h"
#include "common/product.h"
#include "common/run_log.h"
#include "common/text.h"
#include "setup/catalogue.h"
#include "setup/start_request.h"
#include "setup/state.h"

namespace {

// One pipe per first process: its id makes the name, so the elevated process finds it from
// the hand-over switch alone.
bool PipeName(DWORD firstProcessId, char (&out)[64]) {
  return FormatText(out, sizeof out, "\\\\.\\pipe\\Quindle Software Tavlo Setup %lu",
                    static_cast<unsigned long>(firstProcessId));
}

void ShellOpen(const char* directory, const char* name) {
  char path[MAX_PATH];
  if (!FormatText(path, sizeof path, "%s\\%s", directory, name)) return;
  HINSTANCE result = ShellExecuteA(nullptr, "open", path, nullptr, directory, SW_SHOWNORMAL);
  LogLine("%s %s", reinterpret_cast<INT_PTR>(result) > 32 ? "Started:" : "Could not start:",
          path);
}

// Only the readme row of this program's own catalogue and the game: nothing the request
// names but the directory they are in.
void StartHere(const StartRequest& request) {
  FindReadmeRow();
  if (request.readme && setupState.readmeIndex >= 0)
    ShellOpen(request.directory, FileTable[setupState.readmeIndex].name);
  if (request.game) ShellOpen(request.directory, ProductExeName);
}

// Waits until event is set or process ends, at most timeoutMs, serving the thread's
// messages meanwhile (its hidden owner window must not hold up a program that broadcasts).
// True for the event.
bool WaitForEventOrEnd(HANDLE event, HANDLE process, DWORD timeoutMs = INFINITE) {
  HANDLE handles[2] = {process, event};
  DWORD count = event != nullptr ? 2 : 1;
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    ULONGLONG now = GetTickCount64();
    DWORD wait = timeoutMs == INFINITE ? INFINITE : DWORD(now < deadline ? deadline - now : 0);
    DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE, wait, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) return false;
    if (woken == WAIT_OBJECT_0 + 1 && count == 2) return true;
    // A failed wait or the time up: as if it ended.
    if (woken != WAIT_OBJECT_0 + count) return false;
    ServeWaitingMessages(nullptr);
  }
}

// What a client that has connected gets to send its request in: the elevated process sends
// it at once, and a client that sends nothing must not hold the one instance.
constexpr DWORD RequestTimeoutMs = 5000;

// Only SYSTEM, the administrators and the pipe's owner (the user who started Setup) may
// open the pipe at all; by default everybody could open it for reading, and so hold its one
// instance.
constexpr const char* PipePermissions = "D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;OW)";

// The first process's end of the pipe: one instance, made before the elevated process
// starts (FILE_FLAG_FIRST_PIPE_INSTANCE: no other process can have made it first).
class RequestPipe {
 public:
  bool Create() {
    char name[64];
    SecurityDescriptor permissions(PipePermissions);
    if (!PipeName(GetCurrentProcessId(), name) || !permissions.ok()) return false;
    pipe_.Reset(CreateNamedPipeA(
        name, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        16, StartRequestSize, 0, permissions.attributes()));
    event_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    return pipe_.valid() && event_.valid();
  }

  // Serves the pipe until child ends: true when child asked for something, in request. A
  // client that is not child is let go unheard, and the pipe waits for the next.
  bool Serve(HANDLE child, StartRequest& request) {
    const DWORD childId = GetProcessId(child);
    while (Connect(child)) {
      ULONG client = 0;
      bool fromChild = GetNamedPipeClientProcessId(pipe_.get(), &client) && client == childId;
      bool asked = fromChild && Read(child, request);
      DisconnectNamedPipe(pipe_.get());
      // One request, from the child alone: the pipe serves nobody after it.
      if (fromChild) return asked;
    }
    return false;
  }

 private:
  // Waits for a client; false when child ended first.
  bool Connect(HANDLE child) {
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event_.get();
    if (ConnectNamedPipe(pipe_.get(), &overlapped)) return true;
    DWORD error = GetLastError();
    if (error == ERROR_PIPE_CONNECTED) return true;
    return error == ERROR_IO_PENDING && Finish(child, overlapped);
  }

  // The request, read whole and bounded; the child hears one byte back once it is taken,
  // so that it ends only after this process has read it.
  bool Read(HANDLE child, StartRequest& request) {
    unsigned char bytes[StartRequestSize + 1];
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event_.get();
    DWORD size = 0;
    bool read = ReadFile(pipe_.get(), bytes, sizeof bytes, nullptr, &overlapped) ||
                (GetLastError() == ERROR_IO_PENDING &&
                 Finish(child, overlapped, RequestTimeoutMs));
    if (!read || !GetOverlappedResult(pipe_.get(), &overlapped, &size, FALSE) ||
        !DecodeStartRequest(bytes, size, request))
      return false;
    const unsigned char taken = 1;
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event_.get();
    if (!WriteFile(pipe_.get(), &taken, 1, nullptr, &overlapped) &&
        GetLastError() == ERROR_IO_PENDING)
      Finish(child, overlapped);
    return true;
  }

  // Waits for an operation begun on the pipe; one that child's end (or the time up) leaves
  // waiting is cancelled, and its completion awaited, before overlapped goes.
  bool Finish(HANDLE child, OVERLAPPED& overlapped, DWORD timeoutMs = INFINITE) {
    DWORD size = 0;
    if (WaitForEventOrEnd(event_.get(), child, timeoutMs))
      return GetOverlappedResult(pipe_.get(), &overlapped, &size, FALSE) != FALSE;
    CancelIo(pipe_.get());
    GetOverlappedResult(pipe_.get(), &overlapped, &size, TRUE);
    return false;
  }

  Handle pipe_;
  Handle event_;
};

// The elevated process's request, sent to the first process's pipe; true once that process
// has taken it.
bool SendRequest(DWORD firstProcessId, const StartRequest& request) {
  unsigned char bytes[StartRequestSize];
  char name[64];
  if (!EncodeStartRequest(request, bytes) || !PipeName(firstProcessId, name)) return false;
  // Identification only: the first process, which runs without administrator rights, may
  // learn who sends but never act as this process.
  Handle pipe;
  for (int tries = 0; tries < 5 && !pipe.valid(); ++tries) {
    pipe.Reset(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    // Another client holds the one instance for a moment: the first process lets it go.
    if (!pipe.valid() && (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeA(name, 5000)))
      break;
  }
  ULONG server = 0;
  DWORD mode = PIPE_READMODE_MESSAGE, written = 0, read = 0;
  unsigned char taken = 0;
  return pipe.valid() && GetNamedPipeServerProcessId(pipe.get(), &server) &&
         server == firstProcessId &&
         SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr) &&
         WriteFile(pipe.get(), bytes, sizeof bytes, &written, nullptr) &&
         written == sizeof bytes && ReadFile(pipe.get(), &taken, 1, &read, nullptr) &&
         read == 1 && taken == 1;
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
  if (asked) StartHere(request);
  return int(code);
}

void StartChosenPrograms() {
  StartRequest request;
  request.readme = setupState.showReadme && setupState.readmeIndex >= 0;
  request.game = setupState.startGame;
  if (!request.readme && !request.game) return;
  CopyText(request.directory, setupState.destinationDir);
  if (setupState.firstProcessId == 0) return StartHere(request);
  if (SendRequest(setupState.firstProcessId, request))
    LogLine("Asked the Setup that the user started to start them");
  else
    LogFailure("Can't ask the Setup that the user started to start them", GetLastError());
}
