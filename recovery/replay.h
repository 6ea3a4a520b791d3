// Carries out the records of a journal on the system: undoes a run that did not finish, or
// lets go of what a committed run kept aside. Both Setup's own end of a run and the next
// start after a killed one go through here, so that a run is undone the same way whether or
// not its process lived to do it. Every step can be repeated without harm.
#pragma once

#include <windows.h>

#include <cstdint>

#include "recovery/journal_format.h"
#include "recovery/recovery_message.h"

// Undoes the records of a Readable journal, newest first, and counts what was done. With
// the journal's open file, the file is cut after each record undone and flushed: undoing
// that is stopped half-way, killed again, goes on where it stopped at the next start, and
// never puts back twice what a later record had replaced. A file of the run that cannot be
// deleted now (a program runs from it) moves to a free name beside it, and only that name
// is deleted at the next restart. False when memory ran out before anything was done, when
// a file could neither go nor move, or an earlier file could not be put back (report.blocked
// names it), or when a key or the file could not be written to the disk: the rest is left
// for the next start. The journal's keys lie below root, its place's.
bool UndoJournal(const uint8_t* bytes, const JournalScan& scan, HKEY root, HANDLE file,
                 RecoveryReport& report);

// The run is committed: deletes the files it kept aside, then removes the folders noted for
// removal that are empty.
void FinishJournal(const uint8_t* bytes, const JournalScan& scan, RecoveryReport& report);

// A name in path's folder that no file or folder has (TavXXXX.tmp), for a file to be moved
// beside path: the next of the system's temporary names after number, which moves on, so
// that a caller that counts on never gets a name twice. False when the folder cannot be
// told or every name is taken.
bool FreeNameBeside(const char* path, unsigned& number, char (&out)[MAX_PATH]);

// Writes the registry key of a Key record to the disk, as it is now, or its parent's when
// it is not there: the system writes the registry lazily, and a journal must never let go
// of a change that a power cut could still take back. False only when the system could not
// write it. The key lies below root.
bool FlushRecordedKey(HKEY root, const JournalRecord& record);
