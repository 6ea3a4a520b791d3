#pragma once

#include <windows.h>

// Shows a printf-style message followed by "Installation will be terminated." in an error
// box owned by owner, and returns false, so that a failing operation can end with
// "return ReportError(...)". A message too long for the box's 1000 bytes is cut; the
// closing sentence always stays.
bool ReportError(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Tells the user something that is no error (what became of an earlier run that did not
// end) or warns (another run is going on): a message box with the installation's title.
// Every such message of a run goes through here.
void TellUser(const char* text, bool warning);
