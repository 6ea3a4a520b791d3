#include "tests/support/snapshot.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "common/owners.h"
#include "tests/support/files.h"

namespace {

// FNV-1a: enough to tell whether a file's bytes changed, without holding them all.
uint64_t Hash(const std::string& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

void AddFolder(Snapshot& snapshot, const std::string& folder) {
  snapshot.items[folder] = "folder";
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = folder + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      AddFolder(snapshot, path);
    } else {
      std::string bytes = ReadFileText(path);
      char text[64];
      snprintf(text, sizeof text, "file %zu %016llx", bytes.size(),
               static_cast<unsigned long long>(Hash(bytes)));
      snapshot.items[path] = text;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

void AddKey(Snapshot& snapshot, const std::string& path) {
  RegKey key;
  if (!key.OpenForReading(HKEY_LOCAL_MACHINE, path.c_str())) return;
  const std::string item = "HKLM\\" + path;
  snapshot.items[item] = "key";
  DWORD count = 0, longestName = 0, largestData = 0;
  if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                       &longestName, &largestData, nullptr, nullptr) != ERROR_SUCCESS) {
    snapshot.items[item] = "key that cannot be read";
    return;
  }
  std::string name(longestName + 1, '\0');
  std::string data(largestData + 1, '\0');
  for (DWORD index = 0; index < count; ++index) {
    DWORD nameLength = DWORD(name.size()), size = DWORD(data.size()), type = 0;
    if (RegEnumValueA(key.get(), index, name.data(), &nameLength, nullptr, &type,
                      reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
      snapshot.items[item + "\\#" + std::to_string(index)] = "value that cannot be read";
    else
      snapshot.items[item + "\\" + name.substr(0, nameLength)] =
          "value " + std::to_string(type) + " " + data.substr(0, size);
  }
}

}  // namespace

Snapshot TakeSnapshot(const std::vector<std::string>& folders,
                      const std::vector<std::string>& keys) {
  Snapshot snapshot;
  for (const std::string& folder : folders)
    if (DirectoryExists(folder)) AddFolder(snapshot, folder);
  for (const std::string& key : keys) AddKey(snapshot, key);
  return snapshot;
}

std::string SnapshotDifferences(const Snapshot& before, const Snapshot& after) {
  std::string differences;
  for (const auto& [item, was] : before.items) {
    auto now = after.items.find(item);
    if (now == after.items.end())
      differences += "gone: " + item + "\n";
    else if (now->second != was)
      differences += "changed: " + item + " (" + was + " -> " + now->second + ")\n";
  }
  for (const auto& [item, is] : after.items)
    if (before.items.count(item) == 0) differences += "new: " + item + " (" + is + ")\n";
  return differences;
}
