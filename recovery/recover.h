// At the start of either program, before anything else: the journal of a Setup run that did
// not end (killed, or the machine lost power) is carried out, and the user is told what was
// done in one message.
#pragma once

#include <cstddef>

#include "recovery/recovery_message.h"

// Carries out the journal at path: undone, or finished when the run had begun to commit;
// then the journal goes. A journal that is damaged, not one of ours, or that others could
// have written is not acted on: it is kept beside, under another name (report.kept). A
// journal that cannot be opened stays for a later start. Nothing there: Outcome::None.
RecoveryReport RecoverRun(const char* path);

// RecoverRun for the machine-wide journal. True when the user is to be told: message then
// holds the text.
bool RecoverUnfinishedRun(char* message, size_t size);

