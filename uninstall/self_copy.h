// The uninstaller cannot remove its own file and folder while it runs from them, so the
// first process copies itself into a fresh folder under the temporary folder and lets that
// copy do the removal. The copy cannot remove its own file either: it goes, with its
// folder, when the copy has ended, at the latest at the next restart.
#pragma once

#include <windows.h>

#include "common/owners.h"

class TempCopy {
 public:
  TempCopy() = default;
  TempCopy(const TempCopy&) = delete;
  TempCopy& operator=(const TempCopy&) = delete;
  // A copy that was not started is removed again.
  ~TempCopy();

  // Makes a fresh folder under the temporary folder and copies program into it. False when
  // either fails; folder() then names the temporary folder.
  bool Create(const char* program);
  // Starts the copy to remove the installation in installDir, adding to the log at log
  // (empty: none). Unless silent it first waits for this process to end, which it is handed.
  bool Start(const char* installDir, bool silent, const char* log);
  // Waits for the started copy to end; its exit code.
  int Wait();

  const char* folder() const { return folder_; }

 private:
  char folder_[MAX_PATH] = "";
  char program_[MAX_PATH] = "";
  Handle process_;
};

// In the copy, once its work is done: deletes its own file, the installation's uninstaller
// moved next to it (movedProgram, empty for none) and its folder, or, what the system keeps
// while it is in use, arranges to be deleted at the next restart.
void RemoveOwnCopy(const char* movedProgram);
