// Shortcuts through the shell's link object: the program group's (one per catalogue row
// with FlagShortcut) and the game's on the desktop. COM must be initialised on the thread.
#pragma once

#include <windows.h>

// Saves folder\title.lnk starting workdir\target in workdir, with title as its description
// and arguments when given. Records the link file in the log. True when it was saved.
bool CreateShellLink(const char* folder, const char* workdir, const char* target,
                     const char* arguments, const char* title);

// Creates the row's shortcut in the program group, creating the group folder when it is
// missing (and recording it then, not when it was there already). False after "Failed to
// create shortcut icon".
bool CreateGroupShortcut(HWND owner, int row);

// Creates the game's shortcut on the desktop. False after "Failed to create shortcut icon".
bool CreateDesktopShortcut(HWND owner);
