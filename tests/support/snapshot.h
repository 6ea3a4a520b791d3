// What a run may have touched, as it is at one moment: every folder and file (its size and
// bytes) below some folders, and every value of some registry keys. Two snapshots taken
// before and after a run tell exactly what the run left changed.
#pragma once

#include <map>
#include <string>
#include <vector>

struct Snapshot {
  // "path" of a folder or file, or "HKLM\key" and "HKLM\key\value name", each with what it
  // holds: "folder", "file <size> <hash of the bytes>", "key", "value <type> <bytes>".
  std::map<std::string, std::string> items;
};

// Folders and keys (below HKEY_LOCAL_MACHINE) that do not exist are simply not in it; a key
// is taken with its values, not its sub-keys.
Snapshot TakeSnapshot(const std::vector<std::string>& folders,
                      const std::vector<std::string>& keys);

// Each item that is only in one of them or differs, one line each; empty when they are equal.
std::string SnapshotDifferences(const Snapshot& before, const Snapshot& after);
