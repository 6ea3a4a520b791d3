// At the start of either program, before anything else: the journal of a Setup run that did
// not end (killed, or the machine lost power) is carried out, and the user is told what was
// done in one message.
#pragma once

#include <cstddef>

#include "recovery/recovery_message.h"
#include "recovery/single_run.h"

// Carries out the journal at path: undone, or finished when the run had begun to commit;
// then the journal goes. A journal that is damaged, not one of ours, or that others could
// have written is not acted on: it is kept beside, under another name (report.kept). A
// journal that cannot be opened stays for a later start. Nothing there: Outcome::None.
RecoveryReport RecoverRun(const char* path);

// RecoverRun for the machine-wide journal. True when the user is to be told: message then
// holds the text.
bool RecoverUnfinishedRun(char* message, size_t size);

// The start of either program, before anything else: takes the claim of the run, which claim
// holds until it is destroyed, then carries out the journal of a Setup run that did not end.
// tell(text, warning) shows each message: that another run is going on (a warning), or what
// became of the unfinished run. False when another run holds the claim.
template <typename Tell>
bool StartRun(RunClaim& claim, Tell tell) {
  if (!claim.Take()) {
    tell(AlreadyRunningText, true);
    return false;
  }
  char message[1024];
  if (RecoverUnfinishedRun(message, sizeof message)) tell(message, false);
  return true;
}
