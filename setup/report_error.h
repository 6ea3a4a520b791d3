#pragma once

#include <windows.h>

// Reports the failure that ends the install, through the one place the run's mode decides:
// in the wizard an error box owned by owner shows the printf-style message followed by
// "Installation will be terminated."; in the unattended modes nothing is shown. The log, when
// there is one, has the message either way. Returns false, so that a failing operation can
// end with "return ReportError(...)". A message too long for the box's 1000 bytes is cut; the
// closing sentence always stays.
bool ReportError(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ReportError for a failure the system gave a reason for: error, the Windows error of the
// failed call (GetLastError), goes to the log with its text and decides the run's exit code
// (a file held by another program, a full disk). The run's first failure counts.
bool ReportSystemError(HWND owner, DWORD error, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
