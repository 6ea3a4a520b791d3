// The uninstaller's command line. Started by the user (the list of installed programs, the
// "Uninstall Tavlo" shortcut, a double click) it has none, or only /S; the temporary copy
// that does the removal gets the rest from the first process:
//
//   /S        silent: no question, no window; the exit code tells the result
//   /LOG=path a plain-text log of the run, which the temporary copy goes on writing; a path
//             with blanks in quotes ("/LOG=path" or /LOG="path")
//   /COPY=n   this is the temporary copy, holding the run's claim through its handle n,
//             which the first process handed it: remove its own file and folder when done.
//             A start that does not hold that claim (a bare /COPY, or a handle that is
//             not the claim) is not the copy, whatever the line says
//   /WAIT     wait for the process that started this one (the first) to end; which process
//             that is, the system tells, never a number on the line
//   /HANDOVER=n:h  this process was started with administrator rights by the first one,
//             process n, which holds the run's claim through its handle h (common/handover.h);
//             believed only of the process that started this one
//   /D=dir    remove the installation in dir; the rest of the line, spaces included
//
// Words are separated by blanks and compared in any letter case. Without /S unknown words
// are passed over; with it, an unknown word or a value that cannot be used makes the line
// bad, and nothing is removed.
#pragma once

#include <cstdint>

#include "common/handover.h"

struct Options {
  bool silent = false;
  bool copy = false;
  uintptr_t handedClaim = 0;  // /COPY=n: n; 0 without a number
  bool waitForParent = false;
  bool handedOver = false;  // /HANDOVER= with a usable value
  Handover handover;
  const char* directory = nullptr;  // points into the parsed line; null without /D=
  char log[260] = "";               // empty without /LOG=
  bool bad = false;                 // a word that is not ours, or a value that cannot be used
};

Options ParseCommandLine(const char* line);
