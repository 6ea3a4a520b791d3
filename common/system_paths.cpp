#include "common/system_paths.h"

#include <windows.h>

#include <cstring>

#include "common/owners.h"
#include "common/paths.h"
#include "common/text.h"

namespace {

// The length of the root of a canonical path: "X:", or "\\server\share".
size_t RootLength(const char* path) {
  if (path[1] == ':') return 2;
  const char* share = strchr(path + 2, '\\');
  const char* end = share != nullptr ? strchr(share + 1, '\\') : nullptr;
  return end != nullptr ? size_t(end - path) : strlen(path);
}

}  // namespace

bool CanonicalPath(const char* given, char* out, size_t size) {
  char text[MAX_PATH];
  // The text decides first: the system would take a relative path from the current folder,
  // and turn a path that names a device into the device.
  if (!CanonicalPathText(given, text, sizeof text) || NamesDevice(text)) return false;
  // The longest leading part that exists, in its long names; the rest as it is written.
  // Looking up what does not exist is no error of the caller's: its last error stays.
  DWORD callersError = GetLastError();
  size_t rootLength = RootLength(text);
  size_t existing = strlen(text);
  char longForm[MAX_PATH];
  for (;;) {
    char asked[MAX_PATH];
    // A drive's root alone ("C:") would name the drive's current folder.
    bool atRoot = existing <= rootLength;
    DWORD length = 0;
    if (FormatText(asked, sizeof asked, "%.*s%s", int(existing), text, atRoot ? "\\" : ""))
      length = GetLongPathNameA(asked, longForm, sizeof longForm);
    if (length > 0 && length < sizeof longForm) break;
    if (atRoot) {  // not even the drive is there
      CopyTextPrefix(longForm, text, rootLength);
      break;
    }
    do --existing;
    while (existing > rootLength && text[existing] != '\\');
  }
  SetLastError(callersError);
  char joined[2 * MAX_PATH];
  return FormatText(joined, sizeof joined, "%s\\%s", longForm, text + existing) &&
         CanonicalPathText(joined, out, size);
}

bool FinalPath(HANDLE item, char (&final)[FinalPathSize]) {
  DWORD length = GetFinalPathNameByHandleA(item, final, sizeof final,
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  return length > 0 && length < sizeof final;
}

bool FinalPathIs(HANDLE item, const char* named) {
  char final[FinalPathSize];
  if (!FinalPath(item, final)) return false;
  // "\\?\C:\..." for a drive, "\\?\UNC\server\share\..." for a share.
  const char* path = final;
  if (StartsWithNoCase(path, "\\\\?\\UNC\\")) {
    path += 6;
    if (named[0] != '\\' || named[1] != '\\') return false;
    named += 1;
  } else if (StartsWithNoCase(path, "\\\\?\\")) {
    path += 4;
  }
  return EqualsNoCase(path, named);
}

bool IsWhereNamed(const char* path) {
  char canonical[MAX_PATH];
  if (!CanonicalPath(path, canonical, sizeof canonical)) return false;
  // Windows opens a link itself with FILE_FLAG_OPEN_REPARSE_POINT; Wine 8 opens where it
  // leads, and the final path then tells.
  Handle item(CreateFileA(canonical, FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                          nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  return item.valid() && GetFileInformationByHandle(item.get(), &info) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         FinalPathIs(item.get(), canonical);
}
