#include "uninstall/safe_delete.h"

#include "common/file_error.h"
#include "common/text.h"

namespace {

// Wine 8 opens what a link leads to even with FILE_FLAG_OPEN_REPARSE_POINT, where Windows
// opens the link itself; the final path then shows where it leads, and the caller's check
// of it refuses an item that leads out of its folder all the same.
HANDLE OpenForDeletion(const char* path) {
  return CreateFileA(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

HANDLE OpenFolder(const char* path, DWORD share) {
  return CreateFileA(path, FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool Anchor::Open(const char* folder, bool held) {
  // Followed if it is a link: the installation may have been moved and linked back. Open
  // without FILE_SHARE_DELETE, Windows refuses to rename it or a folder above it; a handle
  // of another program with delete access (rare: a process's current folder has none)
  // refuses that sharing, and the folder is then opened as any other.
  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  handle_.Reset(nullptr);
  if (held) handle_.Reset(OpenFolder(folder, shareAll & ~DWORD(FILE_SHARE_DELETE)));
  if (!handle_.valid()) handle_.Reset(OpenFolder(folder, shareAll));
  if (handle_.valid() && FinalPath(handle_.get(), final_)) return true;
  handle_.Reset(nullptr);
  final_[0] = '\0';
  return false;
}

bool StillAt(const char* folder, const char* final) {
  Anchor now;
  return final[0] != '\0' && now.Open(folder, false) && EqualsNoCase(now.final(), final);
}

Reach OpenItem(const char* path, bool folder, Handle& item, char (&final)[FinalPathSize]) {
  item.Reset(OpenForDeletion(path));
  if (!item.valid()) return IsMissing(GetLastError()) ? Reach::Gone : Reach::Busy;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(item.get(), &info) || !FinalPath(item.get(), final))
    return Reach::Busy;
  bool isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || isFolder != folder)
    return Reach::Refused;
  return Reach::Ready;
}

bool DeleteThrough(HANDLE item) {
  FILE_BASIC_INFO basic;
  if (GetFileInformationByHandleEx(item, FileBasicInfo, &basic, sizeof basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
    // A read-only file is still the installation's.
    basic.FileAttributes &= ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(item, FileBasicInfo, &basic, sizeof basic);
  }
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return SetFileInformationByHandle(item, FileDispositionInfo, &disposition, sizeof disposition);
}
