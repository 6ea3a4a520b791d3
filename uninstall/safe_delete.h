// Deletes that cannot be redirected. The uninstaller runs with administrator rights, and
// the folders it removes from may be open to users who have none (an installation picked
// with Browse inherits its drive's permissions, the Programs folder is the user's own). A
// check of a path followed by a delete by that path can be turned elsewhere by a folder
// swapped for a link in between. So every file and folder is opened without following a
// link at its end, its final path (every link on the way resolved) is checked, and it is
// deleted through that handle: what goes is what was checked.
#pragma once

#include <windows.h>

#include "common/owners.h"
#include "common/system_paths.h"

// A folder opened once, before the removal, for the final path that everything removed
// from it must still lie below.
class Anchor {
 public:
  // Opens folder. held: while the anchor is open nobody may rename, move or delete it (the
  // installation directory), where the system allows that; some other program's handle
  // may not, and the folder is then only looked at. False when it cannot be opened at all;
  // final() is then empty.
  bool Open(const char* folder, bool held);
  // The folder's final path, also once it is closed.
  const char* final() const { return final_; }
  // Lets go of the folder, so that it can be deleted.
  void Close() { handle_.Reset(nullptr); }

 private:
  Handle handle_;
  char final_[FinalPathSize] = "";
};

// Whether folder, links resolved, still is where final (an anchor's final path) says.
bool StillAt(const char* folder, const char* final);

enum class Reach {
  Ready,    // open for deletion; final holds its final path
  Gone,     // nothing is there
  Refused,  // a link, or not the kind asked for (a folder named as a file)
  Busy,     // there, but it cannot be opened now (in use, access denied)
};

// Opens the file (or folder) at path for deletion, itself and not where a link at its end
// leads, into item, with its final path into final.
Reach OpenItem(const char* path, bool folder, Handle& item, char (&final)[FinalPathSize]);

// Deletes the item through its handle, a read-only file too; it goes when its last handle
// is closed. False when the system refuses (GetLastError tells): a running program's
// file, a folder that is not empty.
bool DeleteThrough(HANDLE item);
