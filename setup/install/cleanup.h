// Tidies up after version 2.x when the product is installed over it in the same directory:
// deletes its old files, keeps its language files under a new name, removes the maker's old
// shared uninstaller unless a sibling product still needs it, records its folders, and
// writes the version file Tavlo.dat. Silent: nothing it does can fail the install. What it
// deletes is only kept aside, and what it moves is noted, in the journal: a run that does not
// finish puts the earlier installation back as it was.
#pragma once

#include <cstdint>

void CleanUpPreviousVersion();

// The number Tavlo.dat records for the replaced installation: major * 100 + minor.
int32_t VersionFileNumber(uint32_t installedVersionMS);

// The name a 2.1 language file keeps: its extension, from the last dot of the path,
// replaced by " (v2.1).qlf". False when there is no dot or the result does not fit.
bool LanguageFileNewName(const char* path, char* out, size_t size);
