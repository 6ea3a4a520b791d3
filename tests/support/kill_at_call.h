// Ends a program the moment it calls a function of a system DLL with a text argument that
// matches: a point of its run reached by what the program does, never by timing, and with
// no hook in the program. The test works as the program's debugger: it puts a breakpoint
// at the function's first instruction in the program's process, reads the argument when
// the program stops there, and either ends the program (TerminateProcess, as Task Manager
// does) or lets the call go on and puts the breakpoint back.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

struct CallToKillAt {
  const char* dll;       // "kernel32.dll"
  const char* function;  // "DeleteFileA", as the program imports it
  int argument;          // which argument (0 the first) is the text to look at
  std::function<bool(const std::string& text)> matches;
};

class KillAtCall {
 public:
  // Debugs the running process from now on.
  KillAtCall(DWORD processId, CallToKillAt call);
  // Starts program (a Windows path) with the arguments under the debugger, for a point the
  // program reaches before a test could attach.
  KillAtCall(const std::string& program, const std::string& arguments, CallToKillAt call);
  KillAtCall(const KillAtCall&) = delete;
  KillAtCall& operator=(const KillAtCall&) = delete;
  // Ends the program if it still runs.
  ~KillAtCall();

  // The program's process id once it runs; 0 when it could not be started or attached.
  DWORD WaitForStart();
  // Waits until the program has ended; true when it was ended at the call, false when it
  // ended by itself or did not end within timeoutMs (it is then ended all the same).
  bool WaitForKill(DWORD timeoutMs = 60000);

 private:
  void Debug(DWORD processId, std::string commandLine);

  CallToKillAt call_;
  std::atomic<DWORD> processId_{0};
  std::atomic<bool> started_{false};
  std::atomic<bool> ended_{false};
  std::atomic<bool> killed_{false};
  std::atomic<bool> stop_{false};
  std::thread debugger_;
};
