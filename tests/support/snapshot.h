// What a run leaves in the system, for tests that compare it before and after: the files
// and folders below some folders, the registry keys below some keys with their values, and
// what waits for the next restart to be deleted.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

// One line per item, sorted.
using Snapshot = std::set<std::string>;

// Every folder ("path\"), file ("path, size, hash of the bytes") and link ("path (link)")
// below each folder, the folders themselves included; links and the folders named in skip
// are not entered.
Snapshot FileSnapshot(const std::vector<std::string>& folders,
                      const std::vector<std::string>& skip = {});

// Every key ("key\") and value ("key\name = type:data") below each key of root
// (HKEY_LOCAL_MACHINE unless given), the keys themselves included: in this program's view,
// or with view MachineView in the machine's own (tests/support/registry_view.h).
Snapshot KeySnapshot(const std::vector<std::string>& keys, REGSAM view = 0,
                     HKEY root = HKEY_LOCAL_MACHINE);

// What an install may touch: the files below the folders given (its destinations), the
// Programs and desktop folders, the maker's common folder and its folder of common
// application data (where a run keeps its journal); the App Paths and Uninstall entries of
// the product, and the run key that ties a journal to its run.
Snapshot InstallSnapshot(const std::vector<std::string>& folders);

// The lines of one snapshot that the other lacks.
std::vector<std::string> Missing(const Snapshot& from, const Snapshot& in);

// What differs, a line each ("gone: ..." from before, "new: ..." in after); empty when
// nothing does.
std::string Differences(const Snapshot& before, const Snapshot& after);

// The path a line of a file snapshot names.
std::string PathOf(const std::string& line);

// What the system renames at the next restart (the session manager's pending file
// operations), in its order: from a path to another, or to nothing to delete it.
struct PendingRename {
  std::string from;
  std::string to;  // empty: from is deleted
};
std::vector<PendingRename> PendingRenames();

// The files and folders the system deletes at the next restart, by their paths.
std::vector<std::string> PendingDeletions();

// Keeps the system's list of what waits for the next restart as it is now, and puts it back
// when it ends: for tests whose runs leave something to the restart, so that a later test
// never sees it.
class PendingRenamesKept {
 public:
  PendingRenamesKept();
  PendingRenamesKept(const PendingRenamesKept&) = delete;
  PendingRenamesKept& operator=(const PendingRenamesKept&) = delete;
  ~PendingRenamesKept();

 private:
  std::string value_;
  DWORD type_ = REG_MULTI_SZ;
  bool existed_ = false;
};
