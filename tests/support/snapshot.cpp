#include "tests/support/snapshot.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include <shlobj.h>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "recovery/journal_place.h"
#include "tests/support/files.h"
#include "tests/support/system.h"

namespace {

// FNV-1a: enough to tell whether a file's bytes changed.
uint64_t Hash(const std::string& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

void WalkFolder(const std::string& folder, const std::vector<std::string>& skip,
                Snapshot& lines) {
  lines.insert(folder + "\\");
  for (const std::string& skipped : skip)
    if (EqualsNoCase(skipped.c_str(), folder.c_str())) return;
  FindHandle found((folder + "\\*").c_str());
  for (bool more = found.found(); more; more = found.Next()) {
    std::string name = found.data.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = folder + "\\" + name;
    DWORD attributes = found.data.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      lines.insert(path + " (link)");  // not entered: Wine links folders to the Linux home
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      WalkFolder(path, skip, lines);
    } else {
      std::string bytes = ReadFileText(path);
      lines.insert(path + ", " + std::to_string(bytes.size()) + ", " + std::to_string(Hash(bytes)));
    }
  }
}

void WalkKey(HKEY parent, const std::string& name, const std::string& path, REGSAM view,
             Snapshot& lines) {
  RegKey key;
  if (!key.Open(parent, name.c_str(), KEY_READ | view)) return;
  lines.insert(path + "\\");
  DWORD keys = 0, longestKey = 0, values = 0, longestName = 0, largestData = 0;
  if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &keys, &longestKey, nullptr,
                       &values, &longestName, &largestData, nullptr, nullptr) != ERROR_SUCCESS) {
    lines.insert(path + "\\ (cannot be read)");
    return;
  }
  std::string valueName(longestName + 1, '\0'), data(largestData + 1, '\0');
  for (DWORD i = 0; i < values; ++i) {
    DWORD nameSize = DWORD(valueName.size()), dataSize = DWORD(data.size()), type = 0;
    if (RegEnumValueA(key.get(), i, valueName.data(), &nameSize, nullptr, &type,
                      reinterpret_cast<BYTE*>(data.data()), &dataSize) != ERROR_SUCCESS)
      lines.insert(path + "\\#" + std::to_string(i) + " (cannot be read)");
    else
      lines.insert(path + "\\" + valueName.substr(0, nameSize) + " = " + std::to_string(type) +
                   ":" + data.substr(0, dataSize));
  }
  std::string child(longestKey + 1, '\0');
  for (DWORD i = 0; i < keys; ++i) {
    DWORD size = DWORD(child.size());
    if (RegEnumKeyExA(key.get(), i, child.data(), &size, nullptr, nullptr, nullptr, nullptr) ==
        ERROR_SUCCESS)
      WalkKey(key.get(), child.substr(0, size), path + "\\" + child.substr(0, size), view, lines);
  }
}

}  // namespace

Snapshot FileSnapshot(const std::vector<std::string>& folders,
                      const std::vector<std::string>& skip) {
  Snapshot lines;
  for (const std::string& folder : folders)
    if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES)
      WalkFolder(folder, skip, lines);
  return lines;
}

Snapshot KeySnapshot(const std::vector<std::string>& keys, REGSAM view, HKEY root) {
  Snapshot lines;
  for (const std::string& key : keys) WalkKey(root, key, key, view, lines);
  return lines;
}

Snapshot InstallSnapshot(const std::vector<std::string>& folders) {
  std::vector<std::string> all = folders;
  for (const std::string& folder : {SpecialFolder(CSIDL_COMMON_PROGRAMS),
                                    SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY),
                                    SpecialFolder(CSIDL_PROGRAMS),
                                    SpecialFolder(CSIDL_DESKTOPDIRECTORY),
                                    std::string(MakerCommonFolder),
                                    SpecialFolder(CSIDL_COMMON_APPDATA) + "\\" + ProductPublisher})
    all.push_back(folder);
  Snapshot lines = FileSnapshot(all);
  for (const std::string& line : KeySnapshot({std::string(AppPathsKey) + "\\" + ProductExeName,
                                              std::string(UninstallKey) + "\\" + ProductName,
                                              MachineRunKey}))
    lines.insert(line);
  return lines;
}

std::vector<std::string> Missing(const Snapshot& from, const Snapshot& in) {
  std::vector<std::string> missing;
  std::set_difference(from.begin(), from.end(), in.begin(), in.end(),
                      std::back_inserter(missing));
  return missing;
}

std::string Differences(const Snapshot& before, const Snapshot& after) {
  std::string differences;
  for (const std::string& line : Missing(before, after)) differences += "gone: " + line + "\n";
  for (const std::string& line : Missing(after, before)) differences += "new: " + line + "\n";
  return differences;
}

std::string PathOf(const std::string& line) {
  if (!line.empty() && line.back() == '\\') return line.substr(0, line.size() - 1);
  size_t hash = line.rfind(", ");
  size_t size = hash == std::string::npos || hash == 0 ? hash : line.rfind(", ", hash - 1);
  return line.substr(0, size);
}

constexpr const char* kSessionManager = "System\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingRenames = "PendingFileRenameOperations";

std::vector<PendingRename> PendingRenames() {
  RegKey manager;
  std::vector<PendingRename> renames;
  if (!manager.OpenForReading(HKEY_LOCAL_MACHINE, kSessionManager)) return renames;
  std::vector<char> data(65536);
  DWORD size = DWORD(data.size() - 2);
  if (RegQueryValueExA(manager.get(), kPendingRenames, nullptr, nullptr,
                       reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    return renames;
  // The names as the system keeps them: "\??\" before a path, and "!" before a new name
  // that replaces an existing file.
  auto plain = [](std::string name) {
    if (name.rfind("!", 0) == 0) name.erase(0, 1);
    return name.rfind("\\??\\", 0) == 0 ? name.substr(4) : name;
  };
  // Pairs of names, each ended by a zero: a file, then its new name, empty to delete it.
  // The buffer's zeros after the value end the last name.
  for (size_t at = 0; at < size;) {
    std::string source = data.data() + at;
    if (source.empty()) break;  // the list's end
    at += source.size() + 1;
    std::string target = data.data() + at;
    at += target.size() + 1;
    renames.push_back({plain(source), plain(target)});
  }
  return renames;
}

std::vector<std::string> PendingDeletions() {
  std::vector<std::string> paths;
  for (const PendingRename& rename : PendingRenames())
    if (rename.to.empty()) paths.push_back(rename.from);
  return paths;
}

PendingRenamesKept::PendingRenamesKept() {
  RegKey manager;
  DWORD size = 0;
  if (!manager.OpenForReading(HKEY_LOCAL_MACHINE, kSessionManager) ||
      RegQueryValueExA(manager.get(), kPendingRenames, nullptr, nullptr, nullptr, &size) !=
          ERROR_SUCCESS)
    return;
  value_.resize(size);
  existed_ = RegQueryValueExA(manager.get(), kPendingRenames, nullptr, &type_,
                              reinterpret_cast<BYTE*>(value_.data()), &size) == ERROR_SUCCESS;
  value_.resize(size);
}

PendingRenamesKept::~PendingRenamesKept() {
  RegKey manager;
  if (!manager.Open(HKEY_LOCAL_MACHINE, kSessionManager)) return;
  if (!existed_) {
    RegDeleteValueA(manager.get(), kPendingRenames);
    return;
  }
  RegSetValueExA(manager.get(), kPendingRenames, 0, type_,
                 reinterpret_cast<const BYTE*>(value_.data()), DWORD(value_.size()));
}
