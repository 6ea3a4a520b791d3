// What an install run changes on disk and in the registry, kept so that a run that does not
// finish can put everything back as it was, and a finished run can let go of what it kept
// aside. Nothing is deleted before the run is finished: a file the run replaces or the
// upgrade clean-up deletes is moved aside in its own folder (a rename on the same volume),
// and only Commit deletes it.
#pragma once

#include "xml/list.h"

class Journal {
 public:
  Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  ~Journal();

  // Call before path is written. Keeps a file already there aside and notes path as this
  // run's, so that a rollback deletes what gets written there and puts the file back.
  // False, with nothing changed, when path is a folder or the file there cannot be moved
  // aside (in use, say): the caller must not write it; GetLastError tells why.
  //
  // Every change noted goes to the run's log too, before it is made.
  bool WillWrite(const char* path);

  // Moves an existing file aside as though it were deleted. False when there was no file or
  // it could not be moved; it then stays where it is.
  bool KeepAside(const char* path);

  // Notes a file this run moved from one name to another.
  void Moved(const char* from, const char* to);

  // Notes a folder this run created.
  void CreatedFolder(const char* path);

  // A folder to remove, if it is empty then, once the run is committed.
  void RemoveFolderOnCommit(const char* path);

  // Notes HKEY_LOCAL_MACHINE\parent\name as it is now (absent, or present with its values),
  // before the run creates or writes it. False when that cannot be told: the caller must
  // not write the key.
  bool WillWriteKey(const char* parent, const char* name);

  // Undoes everything noted, newest first. Failures are passed over.
  void Rollback();

  // The run is finished: deletes what was kept aside, then removes the folders noted for
  // it, in the order they were noted. Nothing can be rolled back afterwards. A kept file the
  // system will not let go of yet (a program still running from it) is deleted at the next
  // restart: false then, since the install is finished only by that restart.
  bool Commit();

 private:
  enum class Change;
  struct Entry;
  Entry& Add(Change change, const char* path, const char* other = nullptr);

  List<Entry> entries_;  // oldest first
};
