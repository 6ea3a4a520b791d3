// The game's two registry entries: App Paths, through which the system (and the next setup
// run) finds Tavlo.exe, and Uninstall, through which the list of installed programs offers
// the uninstaller. Each key is recorded in the log as soon as it exists.
#pragma once

#include <windows.h>

// Writes App Paths\Tavlo.exe (the game's full path and "Path"), then counts one progress
// step. False after "Error while updating the Registry".
bool RegisterAppPath(HWND owner);

// Extracts the uninstaller row into the destination, then writes Uninstall\Tavlo: the name,
// the quoted uninstall command (and its silent form with /S), and what the system's list of
// programs shows of the product (version, publisher, icon, location, size). False after
// the extraction's or the registry's error box.
bool RegisterUninstaller(HWND owner, int row);
