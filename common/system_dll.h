// DLLs from the system folder only. A setup program typically runs from a Downloads folder,
// where anyone may have left a DLL named like a system one; Windows looks in the program's
// own folder first for every DLL that is not a KnownDLL. The programs therefore import only
// KnownDLLs and take every other system DLL from here.
#pragma once

#include <windows.h>

// Limits the DLL search of this process to System32, where the system can (Windows 7 and
// later, or earlier ones with update KB2533623). The first thing each program does.
void RestrictDllSearchToSystem();

// The DLL of that name (for example "comctl32.dll") loaded from the system folder by its
// full path; null when it cannot be loaded. It stays loaded for the life of the process.
HMODULE LoadSystemLibrary(const char* name);

// A function of a system DLL, or null; cast it to its type at the call.
FARPROC SystemFunction(const char* dll, const char* function);
