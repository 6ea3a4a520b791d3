// The pipe through which the elevated process of a hand-over asks the first process (the one
// the user started) to start what the run chose at its end. The first process makes it before
// it starts the elevated process, named after its own id, and hears one request from that
// process alone; the elevated process sends only to the process the system names as the
// pipe's server.
#pragma once

#include <windows.h>

#include "common/owners.h"
#include "setup/handover/start_request.h"

// Waits until event is set or process ends, at most timeoutMs, serving the thread's
// messages meanwhile (its hidden owner window must not hold up a program that broadcasts).
// event may be null: then only the end. True for the event.
bool WaitForEventOrEnd(HANDLE event, HANDLE process, DWORD timeoutMs = INFINITE);

// The pipe's name for the first process with that id; false when it did not fit.
bool RequestPipeName(DWORD firstProcessId, char (&out)[64]);

// The first process's end: one instance, which no other process can have made first.
class RequestPipe {
 public:
  // Makes the pipe of this process; false with the system's error in GetLastError.
  bool Create();

  // Serves the pipe until child ends: true when child asked for something, in request. A
  // client that is not child is let go unheard, and the pipe waits for the next. The child
  // hears that its request was taken before the pipe lets it go.
  bool Serve(HANDLE child, StartRequest& request);

 private:
  bool Connect(HANDLE child);
  bool Read(HANDLE child, StartRequest& request);
  void AwaitClientsEnd(HANDLE child);
  bool Finish(HANDLE child, OVERLAPPED& overlapped, DWORD timeoutMs = INFINITE);

  Handle pipe_;
  Handle event_;
};

// The elevated process's request, sent to the pipe of the first process with that id; true
// once that process has taken it.
bool SendRequest(DWORD firstProcessId, const StartRequest& request);
