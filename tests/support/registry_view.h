// The registry as 64-bit Windows keeps it for a 32-bit program, which runs there under
// WoW64: the keys such a program writes below HKEY_LOCAL_MACHINE\Software lie in its own
// view, the 32-bit one, which 64-bit programs (the system's own tools among them) see below
// Software\Wow6432Node; App Paths is one key for both views. For tests that look at the
// program's entries as those programs see them. A 64-bit program, and any program on
// 32-bit Windows, has one view: there these name every key as it is.
#pragma once

#include <windows.h>

#include <string>

// The access flag that opens or creates a key in the machine's own view: the 64-bit one on
// 64-bit Windows; 32-bit Windows, with its one view, ignores it.
constexpr REGSAM MachineView = KEY_WOW64_64KEY;

// True when this test program is a 32-bit program on 64-bit Windows.
bool UnderWow64();

// HKEY_LOCAL_MACHINE\key of this program's view, as the machine's own view names it: below
// Software\Wow6432Node under WoW64 for a key of Software that the views do not share, the
// same name otherwise.
std::string MachineViewKey(const std::string& key);
