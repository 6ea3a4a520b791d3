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
// never puts back twice what a later record had replaced. False when memory ran out before
// anything was done, or when the file could not be cut after a record: the rest is left
// for the next start.
bool UndoJournal(const uint8_t* bytes, const JournalScan& scan, HANDLE file,
                 RecoveryReport& report);

// The run is committed: deletes the files it kept aside, then removes the folders noted for
// removal that are empty.
void FinishJournal(const uint8_t* bytes, const JournalScan& scan, RecoveryReport& report);
