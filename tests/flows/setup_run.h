// The built Setup.exe running as a process of its own, as a user starts it.
#pragma once

#include <windows.h>

#include <string>

class SetupRun {
 public:
  // program: the Windows path of a copy of Setup.exe to run instead of the built one.
  explicit SetupRun(const std::string& arguments = "", const std::string& program = "");
  SetupRun(const SetupRun&) = delete;
  SetupRun& operator=(const SetupRun&) = delete;
  // Ends the program if a failing test left it running.
  ~SetupRun();

  DWORD id() const { return process_.dwProcessId; }
  // The exit code, or -1 when the program did not end within timeoutMs.
  int WaitForExit(DWORD timeoutMs = 60000);

 private:
  PROCESS_INFORMATION process_ = {};
};
