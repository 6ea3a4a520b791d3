// uninstall: Uninstall.exe, which reads Uninstall.dat and removes the installation.
//
// The two parts of an uninstall. The first process, started by the user, checks the record,
// asks, and hands the work to a temporary copy of itself; the copy removes the installation
// and then itself.
#pragma once

#include "uninstall/command_line.h"

// The exit codes of both processes. A silent uninstall's first process ends with its copy's.
enum ExitCode : int {
  ExitRemoved = 0,     // everything recorded is gone (a first process: the copy started)
  ExitIncomplete = 1,  // something stayed, or the removal was cancelled
  ExitBadRecord = 2,   // no usable record: nothing was removed
  ExitNotStarted = 3,  // the user said No, or the copy could not be made or started
};

// The first process: options.directory is null.
int StartUninstall(const Options& options);

// The removal of the installation in options.directory, in the temporary copy (or in
// place, without /COPY).
int RemoveInstallation(const Options& options);
