// The one form in which both programs hold the path of a file or folder, as far as the text
// alone decides it: Setup shows and records paths only in this form, and the uninstaller
// compares the paths of a record only in it, whatever form an earlier run wrote. The long
// names of what exists, which only the file system knows, are added by
// common/system_paths.h.
#pragma once

#include <cstddef>

// A full path ("X:\...", "X:" or "\\server\share\...") in its canonical text form: the
// drive's letter in capitals, single backslashes ('/' counts as one), no "." component, ".."
// taking away the component before it (never the drive or the share), no component ending
// in a dot or a space (Windows drops them when it makes a file, so "Tavlo." and "Tavlo "
// name the folder Tavlo), and no trailing backslash ("X:" for a drive's root). False when
// path is not a full path ("Tavlo", "\Tavlo", "C:Tavlo" depend on a current folder) or the
// form does not fit out[size]; out is then unspecified.
bool CanonicalPathText(const char* path, char* out, size_t size);

// A path relative to some folder (a program group below the Programs folder) in the same
// form: "Games\\Tavlo." gives "Games\Tavlo", "." and "" give "". False when it does not fit.
bool CanonicalRelativePath(const char* path, char* out, size_t size);

// True when path lies below folder (the folder itself excluded), letters in any case; both
// in the canonical form.
bool IsBelow(const char* path, const char* folder);

// A character Windows allows in no file or folder name: the control characters and
// < > : " / | ? * (a backslash separates names).
bool IsForbiddenInName(unsigned char c);

// A file or folder name that Windows takes for a device, whatever folder it is in: CON, PRN,
// AUX, NUL, CONIN$, CONOUT$, COM1 to COM9 and LPT1 to LPT9 (and COM and LPT followed by the
// superscript digits 1 to 3 of code page 1252), in any letter case, alone, before a dot
// ("nul.txt") or before spaces ("nul .txt", "NUL "). name need not be terminated after
// length.
bool IsDeviceName(const char* name, size_t length);

// Whether a component of the path is a device name.
bool NamesDevice(const char* path);
