// The record of everything an install run creates. After a confirmed Cancel it undoes this
// run (and nothing an earlier run recorded); otherwise it merges this run's entries into
// Uninstall.dat in the destination directory, which the separate uninstaller reads.
#pragma once

#include <memory>

#include "uninstall_log/record.h"
#include "xml/rxml.h"

class Log {
 public:
  // Reads the Uninstall.dat that an earlier installation left in setupState.destinationDir,
  // if any. The destination must be final by now.
  Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Adds an entry unless an equal one (tag and text, ASCII letters in any case) is already
  // held. True when the entry was new.
  bool Record(const char* tag, const char* text);
  // Records directory\name.
  void RecordPath(const char* tag, const char* directory, const char* name);

  // Undoes this run: deletes its files, removes its folders when empty (deepest first) and
  // deletes its App Paths keys. Uninstall.dat is left as it is. Failures are passed over.
  void Rollback();
  // Merges every entry into Uninstall.dat as it is on disk now, grouped by tag. A file that
  // cannot be written is silently not written.
  void Commit();

  // Everything recorded: the earlier record plus this run's new entries.
  std::unique_ptr<Rxml> full;
  // Only this run's new entries.
  std::unique_ptr<Rxml> added;

 private:
  char path_[520];  // destination\Uninstall.dat
};
