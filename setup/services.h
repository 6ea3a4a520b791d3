// Where the system keeps what this program registers, and the shell's special folders.
#pragma once

#include <windows.h>

constexpr const char* AppPathsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr const char* UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The file-system path of a special folder (CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY, ...)
// into out, which holds at least MAX_PATH bytes. On false out is unchanged.
bool GetSpecialFolderPath(HWND owner, int folder, char* out);
