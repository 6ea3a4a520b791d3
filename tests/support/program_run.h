// A built program running as a process of its own, as a user (or the shell) starts it.
#pragma once

#include <windows.h>

#include <string>

class ProgramRun {
 public:
  // Starts program (a Windows path) with the arguments, in workdir (empty: this process's).
  ProgramRun(const std::string& program, const std::string& arguments,
             const std::string& workdir = "");
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  // Ends the program if a failing test left it running.
  ~ProgramRun();

  bool started() const { return process_.hProcess != nullptr; }
  DWORD id() const { return process_.dwProcessId; }
  HANDLE handle() const { return process_.hProcess; }
  // The exit code, -1 when the program did not end within timeoutMs, -2 when it never
  // started.
  int WaitForExit(DWORD timeoutMs = 60000);

 private:
  PROCESS_INFORMATION process_ = {};
};
