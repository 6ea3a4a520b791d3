// The canonical form of a path (common/paths.h) completed by the file system: the long
// names of what exists. This is the form Setup shows and records, and the one in which the
// uninstaller compares what a record names.
#pragma once

#include <windows.h>

#include <cstddef>

// given: a full path in any form Windows takes ("C:\PROGRA~1\Tavlo", "C:\\Tavlo\",
// "D:\Games\Tavlo."). out[size] receives its canonical form, in which every folder that
// exists on the way, and the item itself when it exists, carry their long names; what does
// not exist stays as written. False when given is no full path, names a device (NUL, COM1,
// ...) or the form does not fit; out is then unspecified. The system's last error stays as
// it was.
bool CanonicalPath(const char* given, char* out, size_t size);

// Room for a final path: "\\?\" or "\\?\UNC\" before a path of up to MAX_PATH characters.
constexpr size_t FinalPathSize = MAX_PATH + 16;

// The final path of the open file or folder, every link on the way resolved, in the system's
// long form ("\\?\C:\..."): where it really is. False when it cannot be told or does not fit.
bool FinalPath(HANDLE item, char (&final)[FinalPathSize]);

// Whether the file or folder at path, which exists, is where its name says: neither a link
// itself nor reached through one, its final path the canonical form of path. False also
// when it cannot be opened to be looked at.
bool IsWhereNamed(const char* path);

// Whether the open item's final path is the canonical path named (a path in the form
// CanonicalPath gives).
bool FinalPathIs(HANDLE item, const char* named);
