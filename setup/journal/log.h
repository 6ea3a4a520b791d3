// setup/journal: what a run changed and how it is undone or finished: the journal, the
// registry keys it saved, and the log that merges the run's entries into Uninstall.dat.
//
// The install run's two records. The uninstall record says what the product consists of:
// merged into Uninstall.dat in the destination directory when the run is finished, for the
// uninstaller. The journal says what this run changed: a run that does not finish (a
// confirmed Cancel, or a step that failed) is undone from it, whatever the uninstall record
// says, and leaves the machine as it found it.
#pragma once

#include <windows.h>

#include <memory>

#include "record/record.h"
#include "record/record_file.h"
#include "record/record_merge.h"
#include "setup/journal/journal.h"
#include "xml/rxml.h"

class Log {
 public:
  // Reads the Uninstall.dat that an earlier installation left in setupState.destinationDir,
  // if any, to merge it: the record lists what an earlier record of Tavlo's listed and what
  // the run writes, nothing else. A record of Tavlo's that cannot be read in whole is kept
  // under another name (KeptRecordFormat), which is recorded; a file of that name that is
  // no record of Tavlo's is kept under such a name too, but stays its owner's: neither it
  // nor what it holds is recorded, and the run's log names it. The destination must be
  // final by now. The journal is kept in memory only.
  Log();
  // The same, with the journal kept on disk at place from the start (Journal::Begin).
  // began() tells whether it could be; when not, nothing was read or changed.
  explicit Log(const JournalPlace& place);
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Adds an entry to the uninstall record unless an equal one (tag and text, ASCII letters
  // in any case) is already held. True when the entry was new. An entry without text is
  // never recorded.
  bool Record(const char* tag, const char* text);
  // Records directory\name.
  void RecordPath(const char* tag, const char* directory, const char* name);
  // Whether the uninstall record holds an equal entry: the earlier record's or this run's.
  bool Lists(const char* tag, const char* text) const { return known_.Has(tag, text); }

  // Undoes the run from the journal, newest change first. Uninstall.dat is not touched.
  // Failures are passed over.
  void Rollback();

  // Finishes the run: merges the record into Uninstall.dat as it is on disk now, grouped by
  // tag (and the earlier record's elements of other names after them, once), written to a
  // new file beside it, which takes its place once the old one is kept aside; then commits
  // the journal, which lets go of what it kept aside. The uninstaller's own check
  // (record/record_check.h) reads the new file first: where it would refuse the merged
  // record (one too large, say), the earlier record is kept under another name, which is
  // recorded, and the record holds this run's entries alone. On anything but Written the
  // caller reports the failure and rolls the run back, which puts the old file back; a file
  // on disk that cannot be read in whole is not overwritten and counts as CannotCreate, and
  // a record the uninstaller would refuse however it is made counts as CannotWrite.
  RecordWrite Commit();

  // destination\Uninstall.dat, which Commit writes.
  const char* path() const { return path_; }
  bool began() const { return began_; }

  // After a Commit that wrote the record: whether something kept aside waits for the next
  // restart to be deleted.
  bool restartNeeded() const { return journal.restartNeeded(); }

  // Everything recorded: the earlier record plus this run's new entries.
  std::unique_ptr<Rxml> full;
  // What this run changed.
  Journal journal;

 private:
  explicit Log(const JournalPlace* place);
  void TakeEarlierRecord();
  bool KeepEarlierRecord(char (&kept)[MAX_PATH]);
  RecordWrite WriteBeside(const Rxml& record, char (&written)[MAX_PATH]);
  RecordWrite WriteOwnRecord(char (&written)[MAX_PATH]);
  RecordWrite ReplaceRecord(const Rxml& merged);

  char path_[MAX_PATH];  // destination\Uninstall.dat
  bool began_ = true;
  EntryIndex known_;  // full's entries
  // This run's own entries, each once: the record when the earlier one cannot be merged.
  std::unique_ptr<Rxml> own_;
};
