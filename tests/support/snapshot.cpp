#include "tests/support/snapshot.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

#include "common/owners.h"
#include "common/text.h"

namespace {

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
      lines.insert(path + ", " + std::to_string(found.data.nFileSizeLow));
    }
  }
}

void WalkKey(HKEY parent, const std::string& name, const std::string& path, Snapshot& lines) {
  RegKey key;
  if (!key.Open(parent, name.c_str(), KEY_READ)) return;
  lines.insert(path + "\\");
  char valueName[16384];
  BYTE data[4096];
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = sizeof valueName, dataSize = sizeof data, type = 0;
    if (RegEnumValueA(key.get(), i, valueName, &nameSize, nullptr, &type, data, &dataSize) !=
        ERROR_SUCCESS)
      break;
    lines.insert(path + "\\" + valueName + " = " + std::to_string(type) + ":" +
                 std::string(reinterpret_cast<const char*>(data), dataSize));
  }
  char child[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof child;
    if (RegEnumKeyExA(key.get(), i, child, &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    WalkKey(key.get(), child, path + "\\" + child, lines);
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

Snapshot KeySnapshot(const std::vector<std::string>& keys) {
  Snapshot lines;
  for (const std::string& key : keys) WalkKey(HKEY_LOCAL_MACHINE, key, key, lines);
  return lines;
}

std::vector<std::string> Missing(const Snapshot& from, const Snapshot& in) {
  std::vector<std::string> missing;
  std::set_difference(from.begin(), from.end(), in.begin(), in.end(),
                      std::back_inserter(missing));
  return missing;
}

std::vector<std::string> PendingDeletions() {
  RegKey manager;
  std::vector<std::string> paths;
  if (!manager.Open(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                    KEY_READ))
    return paths;
  std::vector<char> data(65536);
  DWORD size = DWORD(data.size() - 2);
  if (RegQueryValueExA(manager.get(), "PendingFileRenameOperations", nullptr, nullptr,
                       reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    return paths;
  // Pairs of names, each ended by a zero: a file, then its new name, empty to delete it.
  // The buffer's zeros after the value end the last name.
  for (size_t at = 0; at < size;) {
    std::string source = data.data() + at;
    if (source.empty()) break;  // the list's end
    at += source.size() + 1;
    std::string target = data.data() + at;
    at += target.size() + 1;
    if (target.empty()) paths.push_back(source.rfind("\\??\\", 0) == 0 ? source.substr(4) : source);
  }
  return paths;
}
