// The four questions of the run, each a small modal dialog that turns the button pressed
// into a yes/no answer for its caller. Escape, the close box, or a dialog that cannot be
// shown answer false and do nothing more.
#pragma once

#include <windows.h>

// "Setup is not complete" (dialog 121). True for Exit Setup; Resume answers false.
bool ConfirmCancel(HWND owner);

// The destination differs from the earlier installation's directory (dialog 141). True for
// Continue. Reset directory answers false after putting installedDir back into
// destinationDir and into the owner page's destination display (control 232).
bool WarnOtherDirectory(HWND owner);

// A newer version is installed (dialog 151), or an old version that is not fully compatible
// (dialog 161). True for Continue. Exit Setup answers false after posting the quit request
// (code 0), which ends the message loop that is running: the wizard's.
bool WarnDowngrade(HWND owner);
bool WarnIncompatible(HWND owner);
