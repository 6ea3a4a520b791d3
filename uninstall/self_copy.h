// The uninstaller cannot remove its own file and folder while it runs from them, so the
// first process copies itself into a fresh folder and lets that copy do the removal. The
// copy cannot remove its own file either: it goes, with its folder, when the copy has
// ended, at the latest at the next restart.
//
// With administrator rights the copy runs with them, so nobody without them may touch it
// on its way: its folder lies in the system's temporary folder, where users may make
// folders of their own but not rename or delete another's, and only administrators and
// SYSTEM may write to it; the file is held open against writes and deletes from its
// creation until the copy runs, and a copy that is not the file made never runs. The
// restart-time deletes then name only that folder and what it holds.
#pragma once

#include <windows.h>

#include "common/owners.h"

// What the copy's folder allows, with administrator rights: full control for SYSTEM and
// the administrators, to the folder and everything in it, and nothing taken from its parent.
constexpr const char* CopyFolderPermissions = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

class TempCopy {
 public:
  TempCopy() = default;
  TempCopy(const TempCopy&) = delete;
  TempCopy& operator=(const TempCopy&) = delete;
  // A copy that was not started is removed again.
  ~TempCopy();

  // Makes a fresh folder (under the system's temporary folder with administrator rights,
  // the user's otherwise) and copies program into it, held open until Start. False when
  // either fails, or the file written is not what was read; folder() then names the folder
  // it was to be made in.
  bool Create(const char* program);
  // Starts the copy to remove the installation in installDir, adding to the log at log
  // (empty: none), holding a handle of its own to claim (null: none) from before it runs to
  // its end: the one handle it inherits, its number given with /COPY=. Unless silent, it
  // first waits for this process to end. False when it cannot be started, or when the file
  // it would run from is no longer the one made (someone put another in its place): that
  // process is ended before any of it ran.
  bool Start(const char* installDir, bool silent, const char* log, HANDLE claim);
  // Waits for the started copy to end; its exit code.
  int Wait();

  const char* folder() const { return folder_; }
  const char* program() const { return program_; }

 private:
  char folder_[MAX_PATH] = "";
  char program_[MAX_PATH] = "";
  Handle held_;  // the copy's file, read only, shared for reading only
  Handle process_;
};

// In the copy started with /WAIT: waits, at most a minute, for the process that started
// it to end. That process is the one the system names as its parent, and only if it
// started before this one: a process id is used again once its process is gone.
void WaitForParent();

// In the copy, once its work is done: deletes its own file, the installation's uninstaller
// moved next to it (movedProgram, empty for none) and its folder, or, what the system keeps
// while it is in use, arranges to be deleted at the next restart.
void RemoveOwnCopy(const char* movedProgram);
