// The work of the licence page's text, for any catalogue row.
#pragma once

#include <windows.h>

#include "setup/catalogue.h"

// Sets the edit control's text to the row's payload, inflated in one call. A stream that
// ends early or is damaged shows what was inflated before the fault, possibly nothing;
// without a resource, memory or an inflate stream the control keeps its text.
void LoadTextOfRow(HWND edit, const FileEntry& row);
