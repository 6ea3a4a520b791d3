// setup/install: what Finish starts, the install itself, step by step: extraction,
// registration, shortcuts and the clean-up after an older version.
#pragma once

#include <windows.h>

// The install once the choices are made, on the program's thread: the progress window (none
// in /S) and the log, the upgrade clean-up, then the files, the uninstaller with its
// Uninstall entry, the record-only files, App Paths, and the shortcuts; then Uninstall.dat.
// A run that does not finish (a confirmed Cancel, or a failed step) is rolled back whole.
// Only a finished run opens the readme and starts the game, as chosen
// (setup/handover/handover.h). owner owns the error boxes. Returns the run's exit code (common/exit_codes.h): ExitSuccess, or
// ExitRestartNeeded when a file kept aside waits for the next restart to be deleted;
// ExitUserCancelled; ExitFileInUse or ExitDiskFull for a failure for that reason, ExitFailed
// for any other (COM that could not be initialised among them).
int RunInstall(HWND owner);

class Progress;

// The bar's totals: the bytes of every extracted file; one step for App Paths and one per
// shortcut, the desktop's included when it is wanted.
void SetProgressTotals(Progress& progress);

// Whether the install tidies up after an earlier version: one of the upgrade's major version
// installed in the very directory chosen (ASCII letter case aside).
bool ShouldCleanUpPreviousVersion();
