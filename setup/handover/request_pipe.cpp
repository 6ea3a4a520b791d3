#include "setup/handover/request_pipe.h"

#include "common/message_pump.h"
#include "common/text.h"

// One pipe per first process: its id makes the name, so the elevated process finds it from
// the hand-over switch alone.
bool RequestPipeName(DWORD firstProcessId, char (&out)[64]) {
  return FormatText(out, sizeof out, "\\\\.\\pipe\\Quindle Software Tavlo Setup %lu",
                    static_cast<unsigned long>(firstProcessId));
}

bool WaitForEventOrEnd(HANDLE event, HANDLE process, DWORD timeoutMs) {
  HANDLE handles[2] = {process, event};
  DWORD count = event != nullptr ? 2 : 1;
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD elapsed = GetTickCount() - start;  // right across the counter's wrap after 49 days
    DWORD left = elapsed < timeoutMs ? timeoutMs - elapsed : 0;
    DWORD wait = timeoutMs == INFINITE ? INFINITE : left;
    DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE, wait, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) return false;
    if (woken == WAIT_OBJECT_0 + 1 && count == 2) return true;
    // A failed wait or the time up: as if it ended.
    if (woken != WAIT_OBJECT_0 + count) return false;
    ServeWaitingMessages(nullptr);
  }
}

namespace {

// What a client that has connected gets to send its request in, and to let the pipe go
// after its answer: the elevated process does both at once, and a client that does neither
// must not hold the one instance.
constexpr DWORD RequestTimeoutMs = 5000;

// Only SYSTEM, the administrators and the pipe's owner (the user who started Setup) may
// open the pipe at all; by default everybody could open it for reading, and so hold its one
// instance.
constexpr const char* PipePermissions = "D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;OW)";

}  // namespace

bool RequestPipe::Create() {
  char name[64];
  SecurityDescriptor permissions(PipePermissions);
  if (!RequestPipeName(GetCurrentProcessId(), name) || !permissions.ok()) return false;
  pipe_.Reset(CreateNamedPipeA(
      name, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 16,
      StartRequestSize, 0, permissions.attributes()));
  event_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  return pipe_.valid() && event_.valid();
}

bool RequestPipe::Serve(HANDLE child, StartRequest& request) {
  const DWORD childId = GetProcessId(child);
  while (Connect(child)) {
    ULONG client = 0;
    bool fromChild = GetNamedPipeClientProcessId(pipe_.get(), &client) && client == childId;
    bool asked = fromChild && Read(child, request);
    if (asked) AwaitClientsEnd(child);
    DisconnectNamedPipe(pipe_.get());
    // One request, from the child alone: the pipe serves nobody after it.
    if (fromChild) return asked;
  }
  return false;
}

// Waits for a client; false when child ended first.
bool RequestPipe::Connect(HANDLE child) {
  OVERLAPPED overlapped = {};
  overlapped.hEvent = event_.get();
  if (ConnectNamedPipe(pipe_.get(), &overlapped)) return true;
  DWORD error = GetLastError();
  if (error == ERROR_PIPE_CONNECTED) return true;
  return error == ERROR_IO_PENDING && Finish(child, overlapped);
}

// The request, read whole and bounded; the child hears one byte back once it is taken,
// so that it ends only after this process has read it.
bool RequestPipe::Read(HANDLE child, StartRequest& request) {
  unsigned char bytes[StartRequestSize + 1];
  OVERLAPPED overlapped = {};
  overlapped.hEvent = event_.get();
  DWORD size = 0;
  bool read = ReadFile(pipe_.get(), bytes, sizeof bytes, nullptr, &overlapped) ||
              (GetLastError() == ERROR_IO_PENDING && Finish(child, overlapped, RequestTimeoutMs));
  if (!read || !GetOverlappedResult(pipe_.get(), &overlapped, &size, FALSE) ||
      !DecodeStartRequest(bytes, size, request))
    return false;
  // Taken only once the child can hear so: a child that gave up waiting (this process was
  // held still) has said that nothing was started, and nothing is.
  const unsigned char taken = 1;
  overlapped = OVERLAPPED{};
  overlapped.hEvent = event_.get();
  return WriteFile(pipe_.get(), &taken, 1, nullptr, &overlapped) ||
         (GetLastError() == ERROR_IO_PENDING && Finish(child, overlapped));
}

// Disconnecting throws away what the client has not read yet: the byte that says its
// request was taken would be lost to a child that reads it a moment late, and the child
// would report a failure for a request that is carried out. So the pipe waits until the
// child has closed its end (a read here then fails), as it does once it has read the byte.
void RequestPipe::AwaitClientsEnd(HANDLE child) {
  unsigned char more = 0;
  OVERLAPPED overlapped = {};
  overlapped.hEvent = event_.get();
  if (!ReadFile(pipe_.get(), &more, 1, nullptr, &overlapped) &&
      GetLastError() == ERROR_IO_PENDING)
    Finish(child, overlapped, RequestTimeoutMs);
}

// Waits for an operation begun on the pipe; one that child's end (or the time up) leaves
// waiting is cancelled, and its completion awaited, before overlapped goes.
bool RequestPipe::Finish(HANDLE child, OVERLAPPED& overlapped, DWORD timeoutMs) {
  DWORD size = 0;
  if (WaitForEventOrEnd(event_.get(), child, timeoutMs))
    return GetOverlappedResult(pipe_.get(), &overlapped, &size, FALSE) != FALSE;
  CancelIo(pipe_.get());
  GetOverlappedResult(pipe_.get(), &overlapped, &size, TRUE);
  return false;
}

namespace {

// One write or read on the pipe, within the time left: a first process that stops answering
// (held still by another program of the user's) must not hold this process, and with it the
// machine's claim, for ever. What is begun and not finished in time is cancelled, and its
// end awaited, before the buffer goes.
bool TransferInTime(HANDLE pipe, bool write, void* bytes, DWORD size, DWORD deadline) {
  Handle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!done.valid()) return false;
  OVERLAPPED overlapped = {};
  overlapped.hEvent = done.get();
  BOOL finished = write ? WriteFile(pipe, bytes, size, nullptr, &overlapped)
                        : ReadFile(pipe, bytes, size, nullptr, &overlapped);
  if (!finished && GetLastError() != ERROR_IO_PENDING) return false;
  const DWORD now = GetTickCount();
  const DWORD left = LONG(deadline - now) > 0 ? deadline - now : 0;
  DWORD transferred = 0;
  if (!finished && WaitForSingleObject(done.get(), left) != WAIT_OBJECT_0) {
    CancelIo(pipe);
    GetOverlappedResult(pipe, &overlapped, &transferred, TRUE);
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  return GetOverlappedResult(pipe, &overlapped, &transferred, FALSE) && transferred == size;
}

}  // namespace

bool SendRequest(DWORD firstProcessId, const StartRequest& request) {
  unsigned char bytes[StartRequestSize];
  char name[64];
  if (!EncodeStartRequest(request, bytes) || !RequestPipeName(firstProcessId, name)) return false;
  // The whole request within the time the first process gives a client to send it.
  const DWORD deadline = GetTickCount() + RequestTimeoutMs;
  // Identification only: the first process, which runs without administrator rights, may
  // learn who sends but never act as this process.
  Handle pipe;
  for (int tries = 0; tries < 5 && !pipe.valid(); ++tries) {
    pipe.Reset(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                           nullptr));
    // Another client holds the one instance for a moment: the first process lets it go.
    if (!pipe.valid() &&
        (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeA(name, RequestTimeoutMs)))
      break;
  }
  ULONG server = 0;
  DWORD mode = PIPE_READMODE_MESSAGE;
  unsigned char taken = 0;
  return pipe.valid() && GetNamedPipeServerProcessId(pipe.get(), &server) &&
         server == firstProcessId &&
         SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr) &&
         TransferInTime(pipe.get(), true, bytes, sizeof bytes, deadline) &&
         TransferInTime(pipe.get(), false, &taken, 1, deadline) && taken == 1;
}
