// Where the journal of a Setup run lives: one machine-wide place that both programs find
// whatever the destination was, and that only administrators and the system can change,
// since a journal is carried out with their rights:
//   {common application data}\Quindle Software\Tavlo Setup\Journal.dat
// The folder exists only while a journal is there (or one was kept as damaged).
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/owners.h"

struct JournalPlace {
  char path[MAX_PATH] = "";  // the journal file; as much of it as is known on failure
  uint8_t flags = 0;         // for the journal's header: JournalRemovesMakerFolder
};

// The journal file's path. False when the common application data folder is unknown.
bool JournalPath(char (&path)[MAX_PATH]);

// Makes the journal's folder for a run: the maker's folder when missing (the run then
// removes it again), and in it the journal's own folder, owned by the administrators and
// changeable by them and the system only. A folder of that name that is already there, made
// by whoever, is given those permissions; one that is a link to another place is refused.
// False when the folder cannot be made so.
bool MakeJournalPlace(JournalPlace& place);

// Creates the journal file, which must not exist yet, with the folder's permissions, for
// reading and writing. On false journal holds nothing.
bool CreateJournalFile(const char* path, Handle& journal);

// Opens an existing journal, never through a link, to be read, cut and deleted. False when
// it is not there, is a link, or is out of reach.
bool OpenJournalFile(const char* path, Handle& journal);

// Whether what the open journal says may be acted on: only administrators and the system can
// have written it. A volume that keeps no permissions at all (a FAT volume; under Wine, which
// maps them onto the Unix owner and mode) protects nothing on it, the installation neither:
// there the journal counts as trustworthy as the rest.
bool IsTrustworthy(HANDLE journal, const char* path);

// Whether the security descriptor lets only administrators and the system change the file
// or folder (write to it, add to it, delete it, change its permissions or owner), and is
// owned by one of them.
bool OnlyAdministratorsCanChange(PSECURITY_DESCRIPTOR descriptor);

// Deletes the journal file, then its folder and (flags) the maker's folder when each is
// empty.
void RemoveJournal(const char* path, uint8_t flags);
// Only the folders, when empty: after a journal file could not be made.
void RemoveJournalFolders(const char* path, uint8_t flags);
