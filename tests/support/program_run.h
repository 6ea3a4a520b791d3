// A built program running as a process of its own, as a user (or the shell) starts it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "common/owners.h"

// Who the program runs as: this test program's own token (under Wine an administrator's,
// elevated), or its linked limited token, as a user without administrator rights (or an
// administrator whom Windows has not asked yet) starts it.
enum class RunAs { Administrator, LimitedUser };

// Who the flows' programs run as when a test does not say: LimitedUser when the environment
// variable SETUP_TESTS_RUN_AS is "limited" (the flows' second registration, where every start
// hands its run over to an elevated process of its own), Administrator otherwise.
RunAs DefaultRunAs();

class ProgramRun {
 public:
  // Starts program (a Windows path) with the arguments, in workdir (empty: this process's);
  // with inherited, a handle of this process that it inherits (and no other).
  ProgramRun(const std::string& program, const std::string& arguments,
             const std::string& workdir = "", HANDLE inherited = nullptr,
             RunAs as = DefaultRunAs());
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  // Ends the program, and the elevated process it handed its run to, if a failing test left
  // them running.
  ~ProgramRun();

  bool started() const { return process_.valid(); }
  DWORD id() const { return id_; }
  HANDLE handle() const { return process_.get(); }
  // The exit code, -1 when the program did not end within timeoutMs, -2 when it never
  // started. After a hand-over the program started ends last, with its elevated process's
  // code.
  int WaitForExit(DWORD timeoutMs = 60000);
  // Ends the process that does the run as Task Manager ends it, with exit code 1: the
  // elevated process the program handed its run to, once there is one, else the program.
  void KillRun();
  // For a test's failure message, when a window of the program did not come: whether it
  // still runs and what it shows, or how it ended.
  std::string Fate();

 private:
  Handle process_;
  Handle thread_;
  DWORD id_ = 0;
};

// The linked limited token of this process's token, for CreateProcessAsUser; null when
// there is none (a token that is not an administrator's elevated one).
HANDLE LimitedToken();

// Whether the process with that id runs with administrator rights (the administrators'
// group enabled in its token); false when it cannot be opened.
bool ProcessHasAdministratorRights(DWORD processId);

// The id of the process that started the process with that id, as the system records it;
// 0 when there is no such process.
DWORD ParentOf(DWORD processId);

// The ids of the running processes whose program file is named name (Setup.exe, ASCII
// letter case aside) that the process with id parent started.
std::vector<DWORD> ChildrenOf(DWORD parent, const std::string& name);

// The process of the program file named name (Setup.exe) that first started (a program
// started without administrator rights starts itself again with them): its id once it runs;
// 0 when first ended without starting one, or none came within 30 seconds.
DWORD WaitForElevated(ProgramRun& first, const char* name);

// The processes that do the run of the process with that id: the process itself, and the
// processes of its own program file that it started: the elevated process of a hand-over (a
// program started without administrator rights starts itself again with them and waits; the
// windows a user works are then that process's). The process alone when it started none.
std::vector<DWORD> RunOf(DWORD processId);
