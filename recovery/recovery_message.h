// What the user is told about a Setup run that did not end, and about a second start while
// one runs. Pure: built and tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recovery/journal_format.h"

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
    NotUsers,       // a user's journal names places not the user's own: nothing was done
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
  char kept[520] = "";     // Damaged, NotTrusted, NotUsers, OtherRun: where it was kept
  char blocked[520] = "";  // Unfinished: the file in use or out of reach
  // Damaged: what the whole records before the damage say the run may have changed, a line
  // an item (ChangedItems), as many as fit whole; the rest counted.
  char staying[1024] = "";
  int moreStaying = 0;
};

// The items of what a run may have changed, one line each, from the whole records of its
// journal up to end (the damage of a damaged one): each folder it made with what it wrote
// there as one item, the files it wrote elsewhere, the earlier files it kept aside and
// where, the files it moved, the registry keys below the root rootName. Told to the user
// when the journal is damaged: nothing of it is undone, and the user learns what stays.
class ChangedItems {
 public:
  ChangedItems(const uint8_t* bytes, size_t end, const char* rootName)
      : bytes_(bytes), end_(end), rootName_(rootName) {}
  // The next item's line into out[size]; false after the last. A line that does not fit
  // is passed over whole, never cut (a path cut names another file), and counted.
  bool Next(char* out, size_t size);
  int tooLong() const { return tooLong_; }

 private:
  bool InMadeFolder(size_t before, const char* path) const;

  const uint8_t* bytes_;
  size_t end_;
  const char* rootName_;
  size_t at_ = JournalHeaderSize;
  int tooLong_ = 0;
};

// Adds the changed items of the journal up to end to report.staying, as many as fit whole,
// and counts the rest; each item's whole line also goes to each (the run's log) when not
// null.
void NoteChangedItems(const uint8_t* bytes, size_t end, const char* rootName,
                      RecoveryReport& report, void (*each)(const char* line));

// Room for the longest message: the kept journal's path and a damaged one's items included.
constexpr size_t RecoveryMessageSize = 2048;

// The one message that tells the user what was done, into out[size]. False, with out empty,
// when there is nothing to tell.
bool RecoveryMessage(const RecoveryReport& report, char* out, size_t size);

// The exit code of a run that began with this recovery, from the code of the rest of the
// run: a success is one that a restart finishes when the recovery left work for the
// restart. A failure or a cancel stays what it is (the message said the rest).
int ExitCodeAfterRecovery(const RecoveryReport& report, int code);
