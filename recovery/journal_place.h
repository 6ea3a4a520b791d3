// Where the journal of a Setup run lives, and what ties it to its run. A journal is carried
// out with administrators' rights, so only administrators and the system may have written
// it, and only the journal of the last run on the machine is carried out: one that comes
// back after a later run (hidden, or restored from a copy) would undo that run's work.
//
//   {base}\Quindle Software\Tavlo Setup\Journal.dat    the journal
//   {run key}, values "Journal id" and "Maker folder made"
//
// For the machine's runs (installations for all users) the base is the common application
// data folder and the run key HKEY_LOCAL_MACHINE\Software\Tavlo Setup; for a user's own
// runs (installations for that user alone) the user's local application data folder and
// HKEY_CURRENT_USER\Software\Tavlo Setup. The place is a value handed to everything that
// uses it, never worked out on the way; the registry keys its journal notes lie below the
// same root as its run key.
//
// Each run writes a new random id to the run key, flushed, before it makes its journal,
// whose header holds it too: a journal whose id is not the run key's is not the last run's.
// The run key also says whether a run made the maker's folder, Quindle Software, which
// other products of the maker may share: noted before the folder is made, so that whichever
// run or recovery next finds it empty removes it, even after a kill. Quindle Software is
// never removed when it was there before, nor while it holds anything. The journal's own
// folder, Tavlo Setup, is the product's, and goes whenever it is empty. The run key goes
// once it says nothing more, so that between runs none of this is left.
//
// Both folders are the administrators' (and in a user's place that user's, who owns them):
// Tavlo Setup is made theirs alone (or given those permissions when someone made it
// before), Quindle Software must be one that nobody else can rename, delete or change the
// permissions of, or empty of what it holds; a folder reached through a link (its final
// path, every link resolved, is not the place's own) is never used.
#pragma once

#include <windows.h>

#include "common/install_scope.h"
#include "common/owners.h"
#include "recovery/journal_format.h"

// The run key, below the root of the place's scope.
constexpr const char* MachineRunKey = "Software\\Tavlo Setup";

struct JournalPlace {
  char base[MAX_PATH] = "";    // where the place is made: the scope's application data folder
  char maker[MAX_PATH] = "";   // base\Quindle Software
  char folder[MAX_PATH] = "";  // maker\Tavlo Setup, the journal's own folder
  char path[MAX_PATH] = "";    // folder\Journal.dat
  HKEY root = HKEY_LOCAL_MACHINE;
  const char* runKey = MachineRunKey;  // below root
  // The user whose own place it is, as a SID's text: with the administrators and the
  // system the only one who may change it. Empty for the machine's place.
  char user[SidTextSize] = "";
  JournalId id;  // after MakeJournalPlace: this run's
};

// The place of the runs of a scope: the machine's, or the current user's own. False when
// its application data folder or the user is unknown.
bool ScopeJournalPlace(InstallScope scope, JournalPlace& place);
// The place of the machine's runs.
bool MachineJournalPlace(JournalPlace& place);
// A place below base with its run key below root (tests make theirs elsewhere). False when
// a path does not fit.
bool JournalPlaceIn(const char* base, HKEY root, const char* runKey, JournalPlace& place);

enum class PlaceFault {
  None,
  Failed,           // the system refused: GetLastError tells why
  NotAFolder,       // a file is where the folder must be
  Link,             // the folder leads to another place
  OthersCanChange,  // users other than the administrators could rename it or empty it
};

// Makes the place for a run: the run key, the maker's folder when missing (noted in the run
// key first), the journal's folder, both checked as above, and this run's id, in the run key
// and flushed. On a fault, where names the folder it concerns (place.maker or place.folder),
// and what this call made is gone again.
PlaceFault MakeJournalPlace(JournalPlace& place, const char*& where);

// Creates the journal file, which must not exist yet, administrators only (and user's, the
// SID's text of the place's user, when not empty), for reading and writing. On false
// journal holds nothing.
bool CreateJournalFile(const char* path, Handle& journal, const char* user = "");

// Opens the place's journal, never through a link, to be read, cut and deleted. False when
// it is not there, is reached through a link, or is out of reach.
bool OpenJournalFile(const JournalPlace& place, Handle& journal);

// Whether the journal's folder is itself, reached through no link.
bool IsOwnFolder(const JournalPlace& place);

// Whether what the open journal says may be acted on: only administrators and the system
// (and in a user's place that user) can have written it. A volume that keeps no permissions
// at all (a FAT volume; under Wine, which maps them onto the Unix owner and mode) protects
// nothing on it, the installation neither: there the journal counts as trustworthy as the
// rest.
bool IsTrustworthy(HANDLE journal, const JournalPlace& place);

// Whether the journal is the last run's: its id is the one in the run key.
bool IsLastRuns(const JournalPlace& place, const JournalId& id);

// Whether the security descriptor lets only administrators and the system change the file
// or folder (write to it, add to it, delete it, change its permissions or owner), and is
// owned by one of them.
bool OnlyAdministratorsCanChange(PSECURITY_DESCRIPTOR descriptor);

// Whether the descriptor, a folder's, lets nobody but administrators and the system rename
// or delete it, delete what it holds, or change its permissions or owner, and is owned by
// one of them. Adding to it is allowed: the common application data folder lets every user
// add folders, and so does a folder another product made there.
bool OnlyAdministratorsCanRemoveFrom(PSECURITY_DESCRIPTOR descriptor);

// The place as it is between runs: its journal's folder when empty, the maker's folder when
// a run made it and it is empty, the run's id, and the run key once it says nothing more.
// After a run, or after its journal was carried out, or when there was none.
void ReleaseJournalPlace(const JournalPlace& place);

// Deletes the journal file, then releases the place.
void RemoveJournal(const JournalPlace& place);
