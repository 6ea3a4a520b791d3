#pragma once

#include <windows.h>

// Shows a printf-style message followed by "Installation will be terminated." in an error
// box owned by owner, and returns false, so that a failing operation can end with
// "return ReportError(...)". A message too long for the box's 1000 bytes is cut; the
// closing sentence always stays.
bool ReportError(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));
