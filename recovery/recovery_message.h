// What the user is told about a Setup run that did not end, and about a second start while
// one runs. Pure: built and tested natively.
#pragma once

#include <cstddef>

// Either program, started while Setup or Uninstall of Tavlo runs.
constexpr const char* AlreadyRunningText =
    "Setup or the uninstaller of Tavlo is already running.\n\n"
    "Wait until it has finished, then try again.";

// What carrying out the journal of an unfinished run did.
struct RecoveryReport {
  RecoveryReport() {}  // built by code, not copied from a stored image (README, "Size")
  enum class Outcome {
    None,           // no journal, or one of a run that had changed nothing yet
    RolledBack,     // the run was undone
    RolledForward,  // the run had begun to commit: it was finished
    Damaged,        // the journal is damaged or not one of ours: nothing was done
    NotTrusted,     // others could have written the journal: nothing was done
    OtherRun,       // the journal is not the last run's: nothing was done
    // Undoing stopped at a file that is in use or out of reach (blocked; none when the
    // journal itself could not be read or cut): the rest, with the journal, waits for the
    // next start, and nothing else may run before it.
    Unfinished,
  };
  Outcome outcome = Outcome::None;
  int filesRemoved = 0;    // files the run had written
  int filesRestored = 0;   // earlier files put back where they were
  int foldersRemoved = 0;  // folders the run had made
  int keysRestored = 0;    // registry keys given back their earlier state (or removed)
  bool restartNeeded = false;  // something waits for the next restart of Windows
  char kept[520] = "";     // Damaged, NotTrusted and OtherRun: where the journal was kept
  char blocked[520] = "";  // Unfinished: the file in use or out of reach
};

// The one message that tells the user what was done, into out[size]. False, with out empty,
// when there is nothing to tell.
bool RecoveryMessage(const RecoveryReport& report, char* out, size_t size);

// The exit code of a run that began with this recovery, from the code of the rest of the
// run: a success is one that a restart finishes when the recovery left work for the
// restart. A failure or a cancel stays what it is (the message said the rest).
int ExitCodeAfterRecovery(const RecoveryReport& report, int code);
