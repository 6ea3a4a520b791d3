#pragma once

#include <windows.h>

// The install after Finish: extracts the payload, registers the game, makes the shortcuts
// and writes the uninstall log, or undoes the run after a confirmed Cancel. owner owns the
// error boxes. False when a step failed (its error box has been shown).
bool RunInstall(HWND owner);
