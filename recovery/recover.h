// At the start of either program, before anything else: the journal of a Setup run that did
// not end (killed, or the machine lost power) is carried out, and the user is told what was
// done in one message.
#pragma once

#include <cstddef>

#include "recovery/journal_place.h"
#include "recovery/recovery_message.h"

// Carries out the journal at place: undone, or finished when the run had begun to commit;
// then the journal goes, and the place is released. A journal that is damaged, not one of
// ours, that others could have written, or that is not the last run's is not acted on: it
// is kept beside, under another name (report.kept). One in a folder reached through a link
// is not touched at all. A journal that cannot be read, or whose undoing stops at a file in
// use, stays for a later start (Unfinished). No journal: Outcome::None, and the place is
// released all the same, for a run killed before it made its journal or after it deleted it.
RecoveryReport RecoverRun(const JournalPlace& place);

// RecoverRun for the place of the scope's runs. message[size] receives the text the user
// is to be told, empty when there is none.
RecoveryReport RecoverUnfinishedRun(InstallScope scope, char* message, size_t size);
