// A registry key of the run's registration as it is before the run writes it, saved into the
// journal's Key record: absent, or present with every value it holds (name, type and bytes).
// Undoing the record (recovery/replay.h) brings the key back to that state, so that a run
// that is undone leaves an earlier installation's registration exactly as it was.
#pragma once

#include <windows.h>

#include "recovery/journal_format.h"

// Adds to record whether root\parent\name exists and the values it holds.
// False when the key exists but cannot be read whole, or memory ran out.
bool SaveKeyState(HKEY root, const char* parent, const char* name, RecordWriter& record);
