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
#include "setup/journal/journal.h"
#include "xml/rxml.h"

class Log {
 public:
  // Reads the Uninstall.dat that an earlier installation left in setupState.destinationDir,
  // if any. One that cannot be read in whole is kept under another name, which is recorded.
  // The destination must be final by now.
  Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Adds an entry to the uninstall record unless an equal one (tag and text, ASCII letters
  // in any case) is already held. True when the entry was new. An entry without text is
  // never recorded.
  bool Record(const char* tag, const char* text);
  // Records directory\name.
  void RecordPath(const char* tag, const char* directory, const char* name);

  // Undoes the run from the journal, newest change first. Uninstall.dat is not touched.
  // Failures are passed over.
  void Rollback();

  // Finishes the run: merges the record into Uninstall.dat as it is on disk now, grouped by
  // tag (and the earlier record's elements of other names after them, once), written to a
  // new file that then replaces the old one in one step, and lets go of what the journal
  // kept aside. On anything but Written nothing has changed, and the caller reports the
  // failure and rolls the run back; a file on disk that cannot be read in whole is not
  // overwritten and counts as CannotCreate.
  RecordWrite Commit();

  // destination\Uninstall.dat, which Commit writes.
  const char* path() const { return path_; }

  // After a Commit that wrote the record: whether something kept aside waits for the next
  // restart to be deleted.
  bool restartNeeded() const { return restartNeeded_; }

  // Everything recorded: the earlier record plus this run's new entries.
  std::unique_ptr<Rxml> full;
  // What this run changed.
  Journal journal;

 private:
  void KeepUnreadRecord();

  char path_[MAX_PATH];  // destination\Uninstall.dat
  bool restartNeeded_ = false;
};
