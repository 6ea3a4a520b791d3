// Ends a program the moment it calls a function of a system DLL with a text argument that
// matches: a point of its run reached by what the program does, never by timing, and with
// no hook in the program. The test works as the program's debugger: it puts a breakpoint
// at the function's first instruction in the program's process, reads the argument when
// the program stops there, and either ends the program (TerminateProcess, as Task Manager
// does) or lets the call go on and puts the breakpoint back.
//
// A program started without administrator rights (RunAs in program_run.h) starts
// itself again with them and waits; that elevated process, which does the run, is started
// under the debugger too, as what the program starts, and the call is watched in both: the
// process that makes it is the one ended, and the program then ends with its code.
//
// The program is always started under the debugger, never attached to while it runs.
// Attaching (DebugActiveProcess) makes the system start a thread in the running program
// for the first breakpoint. Wine 8 starts it from a signal handler of whichever thread of
// the program it interrupted, and when that thread was inside the C library's malloc (the
// wizard's thread often is, drawing through X11), the new thread's allocation corrupts the
// heap: the program aborts ("malloc assertion failure in sysmalloc") while the debugger
// waits for the thread, and both wait for each other until the test times out.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/program_run.h"

struct CallToKillAt {
  const char* dll;       // "kernel32.dll"
  const char* function;  // "DeleteFileA", as the program imports it
  int argument;          // which argument (0 the first) is the text to look at
  std::function<bool(const std::string& text)> matches;
  // Which argument, if any, is the number of bytes the first one points to (WriteFile's
  // third): the bytes, at most 4096, are then looked at as they are, zeros and all, in place
  // of a text ending at its first zero.
  int sizeArgument = -1;
};

class KillAtCall {
 public:
  // Starts program (a Windows path) with the arguments under the debugger, as the flows'
  // programs run (DefaultRunAs) unless the test says as whom.
  KillAtCall(const std::string& program, const std::string& arguments, CallToKillAt call,
             RunAs as = DefaultRunAs());
  KillAtCall(const KillAtCall&) = delete;
  KillAtCall& operator=(const KillAtCall&) = delete;
  // Ends the program if it still runs.
  ~KillAtCall();

  // The program's process id once it runs; 0 when it could not be started or attached.
  DWORD WaitForStart();
  // Waits until the program has ended; true when it was ended at the call, false when it
  // ended by itself or did not end within timeoutMs (it is then ended all the same).
  bool WaitForKill(DWORD timeoutMs = 60000);
  // Once the program has ended: its exit code (after a hand-over, the elevated process's);
  // -1 before.
  int exitCode() const { return exitCode_; }

 private:
  void Debug(std::string commandLine);

  CallToKillAt call_;
  RunAs as_;
  std::atomic<DWORD> processId_{0};
  std::atomic<bool> started_{false};
  std::atomic<bool> ended_{false};
  std::atomic<bool> killed_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int> exitCode_{-1};
  std::thread debugger_;
};
