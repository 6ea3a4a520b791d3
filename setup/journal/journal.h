// What an install run changes on disk and in the registry, kept so that a run that does not
// finish can put everything back as it was, and a finished run can let go of what it kept
// aside. Nothing is deleted before the run is finished: a file the run replaces or the
// upgrade clean-up deletes is moved aside in its own folder (a rename on the same volume),
// and only Commit deletes it.
//
// Every change is noted before it is made: appended to the journal file and flushed to the
// disk (recovery/journal_format.h), so that a run that is killed, or stopped by a power cut,
// is undone (or, once it had begun to commit, finished) at the next start of Setup or
// Uninstall.exe, which carry the file out the way Rollback and Commit do here.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/owners.h"
#include "recovery/journal_format.h"
#include "recovery/journal_place.h"

class Journal {
 public:
  // Kept in memory only, until Begin.
  Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  // A journal neither committed nor rolled back stays on disk, as after a kill.
  ~Journal();

  // Keeps the journal on disk from now on, in a new file at place.path with place.id in its
  // header, flushed. False when that file cannot be made (one is there already, say); the
  // journal then stays in memory, and the place is released.
  bool Begin(const JournalPlace& place);

  // Call before path is written. Keeps a file already there aside and notes path as this
  // run's, so that a rollback deletes what gets written there and puts the file back.
  // False, with nothing changed, when path is a folder, the file there cannot be moved aside
  // (in use, say) or the journal cannot be written: the caller must not write it;
  // GetLastError tells why.
  //
  // Every change made goes to the run's log too.
  bool WillWrite(const char* path);

  // Moves an existing file aside as though it were deleted. False when there was no file or
  // it could not be moved; it then stays where it is.
  bool KeepAside(const char* path);

  // Moves a file to a new name, which must be free (a file is never replaced). False, with
  // nothing changed, when from is no file, to is taken, or the move fails.
  bool Move(const char* from, const char* to);

  // Notes path as a folder of this run, then makes it with make, which answers as
  // CreateDirectoryA does. False when it could not be noted or made.
  bool CreateFolder(const char* path, bool (*make)(const char* path));

  // A folder to remove, if it is empty then, once the run is committed.
  void RemoveFolderOnCommit(const char* path);

  // Notes parent\name below the place's root as it is now (absent, or present with its values),
  // before the run creates or writes it. False when that cannot be told or noted: the caller
  // must not write the key.
  bool WillWriteKey(const char* parent, const char* name);

  // A name in path's folder that no file or folder has (TavXXXX.tmp), for a file the run
  // makes beside path. False when the folder cannot be told or every name is taken.
  bool FreeNameBeside(const char* path, char (&out)[MAX_PATH]);

  // Whether this run noted path (letters in any case) as a file it writes.
  bool Wrote(const char* path) const;

  // Undoes everything noted, newest first, then the journal goes. A file of the run in use
  // moves aside and goes at the next restart. Undoing stops at a file that can neither go
  // nor move: the journal then stays on disk, and the next start does the rest. Other
  // failures are passed over.
  void Rollback();

  // The run is finished: flushes the files and registry keys it wrote to the disk, notes
  // so, deletes what was kept aside, then removes the folders noted for it, in the order
  // they were noted; then the journal goes. Nothing can be rolled back afterwards. False,
  // with nothing let go, when a file or key cannot be flushed or the commit cannot be noted:
  // the caller must roll the run back.
  bool Commit();

  // After Commit: whether a kept file the system would not let go of yet (a program still
  // running from it) waits for the next restart to be deleted; the install is finished only
  // by that restart.
  bool restartNeeded() const { return restartNeeded_; }

 private:
  bool Append(RecordWriter& record);
  bool AppendPath(Change change, const char* path, const char* other = nullptr);
  // The journal goes: its file, with the folders made for it, and what memory held.
  void Close();

  ByteBuffer bytes_;  // the header and every record, as the file holds them
  Handle file_;
  JournalPlace place_;
  bool failed_ = false;  // a record could not be written whole: no change may follow
  bool restartNeeded_ = false;
  unsigned nameNumber_;
};
