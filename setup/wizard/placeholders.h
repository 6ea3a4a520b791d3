// The placeholders of the dialog and page texts: %1 the product name, %2 the version being
// installed, %3 the installed version, %4 the installed directory. A percent sign followed
// by anything else vanishes together with that character, and a trailing percent sign is
// dropped, so no text can show a literal percent sign of its own; the values are inserted
// as they are and never scanned again.
#pragma once

#include <cstddef>

struct PlaceholderValues {
  const char* productName;       // %1
  const char* productVersion;    // %2
  const char* installedVersion;  // %3, empty without an earlier installation
  const char* installedDir;      // %4, empty without an earlier installation
};

// Expands text into out[size] the way snprintf formats: writes as much as fits, always
// terminates (when size > 0), and returns the length of the whole expansion, so that a
// first call with out null and size 0 tells the size to allocate.
size_t ExpandText(const char* text, const PlaceholderValues& values, char* out, size_t size);

#ifdef _WIN32
#include <windows.h>

// Replaces the window's text (a caption or a control's label) with its expansion by the
// values of this run, taken now.
void ExpandPlaceholders(HWND window);
#endif
