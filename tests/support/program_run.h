// A built program running as a process of its own, as a user (or the shell) starts it.
#pragma once

#include <windows.h>

#include <string>

#include "common/owners.h"

class ProgramRun {
 public:
  // Starts program (a Windows path) with the arguments, in workdir (empty: this process's);
  // with inherited, a handle of this process that it inherits (and no other).
  ProgramRun(const std::string& program, const std::string& arguments,
             const std::string& workdir = "", HANDLE inherited = nullptr);
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  // Ends the program if a failing test left it running.
  ~ProgramRun();

  bool started() const { return process_.valid(); }
  DWORD id() const { return id_; }
  HANDLE handle() const { return process_.get(); }
  // The exit code, -1 when the program did not end within timeoutMs, -2 when it never
  // started.
  int WaitForExit(DWORD timeoutMs = 60000);
  // For a test's failure message, when a window of the program did not come: whether it
  // still runs and what it shows, or how it ended.
  std::string Fate();

 private:
  Handle process_;
  Handle thread_;
  DWORD id_ = 0;
};
