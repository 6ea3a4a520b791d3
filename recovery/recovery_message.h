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
  enum class Outcome {
    None,           // no journal, or one of a run that had changed nothing yet
    RolledBack,     // the run was undone
    RolledForward,  // the run had begun to commit: it was finished
    Damaged,        // the journal is damaged or not one of ours: nothing was done
    NotTrusted,     // others could have written the journal: nothing was done
  };
  Outcome outcome = Outcome::None;
  int filesRemoved = 0;    // files the run had written
  int filesRestored = 0;   // earlier files put back where they were
  int foldersRemoved = 0;  // folders the run had made
  int keysRestored = 0;    // registry keys given back their earlier state (or removed)
  bool restartNeeded = false;  // something waits for the next restart of Windows
  char kept[520] = "";     // Damaged and NotTrusted: where the journal was kept
};

// The one message that tells the user what was done, into out[size]. False, with out empty,
// when there is nothing to tell.
bool RecoveryMessage(const RecoveryReport& report, char* out, size_t size);
