#include "uninstall/system_places.h"

#include <shlobj.h>

#include <cstring>

#include "common/text.h"

namespace {

// Where Setup puts shortcuts: the program groups and the desktop, the user's and everyone's.
const int kShellFolders[] = {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_DESKTOPDIRECTORY,
                             CSIDL_COMMON_DESKTOPDIRECTORY};

// Folders the system and the user keep whatever an installation recorded. An empty one
// would otherwise go with a record that names it.
const int kSystemFolders[] = {
    CSIDL_WINDOWS,         CSIDL_SYSTEM,           CSIDL_PROGRAM_FILES,
    CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86,
    CSIDL_PROFILE,         CSIDL_PERSONAL,         CSIDL_COMMON_DOCUMENTS,
    CSIDL_APPDATA,         CSIDL_LOCAL_APPDATA,    CSIDL_COMMON_APPDATA,
    CSIDL_STARTMENU,       CSIDL_COMMON_STARTMENU, CSIDL_PROGRAMS,
    CSIDL_COMMON_PROGRAMS, CSIDL_STARTUP,          CSIDL_COMMON_STARTUP,
    CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_MYMUSIC,
    CSIDL_MYPICTURES,      CSIDL_MYVIDEO,
};

// A folder that the system cannot name stays empty, and the plan passes it over.
void SpecialFolder(int csidl, char (&out)[MAX_PATH]) {
  if (!SHGetSpecialFolderPathA(nullptr, out, csidl, FALSE)) out[0] = '\0';
}

}  // namespace

bool FullDirectory(const char* given, char (&out)[MAX_PATH]) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(given, sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) return false;
  length = GetLongPathNameA(full, out, sizeof out);
  if (length == 0 || length >= sizeof out) CopyText(out, full);  // a folder that is gone
  length = static_cast<DWORD>(strlen(out));
  if (length > 0 && out[length - 1] == '\\') out[length - 1] = '\0';
  return true;
}

SystemPlaces::SystemPlaces(const char* installDir, const char* programName) {
  static_assert(sizeof kShellFolders / sizeof *kShellFolders == ShellCount, "one each");
  static_assert(sizeof kSystemFolders / sizeof *kSystemFolders == SystemCount, "one each");
  for (int i = 0; i < ShellCount; ++i) {
    SpecialFolder(kShellFolders[i], shellFolders_[i]);
    shellList_[i] = shellFolders_[i];
  }
  shellList_[ShellCount] = nullptr;
  int count = 0;
  for (int csidl : kSystemFolders) {
    SpecialFolder(csidl, systemFolders_[count]);
    systemList_[count] = systemFolders_[count];
    ++count;
  }
  systemList_[count] = nullptr;
  places_ = {installDir, programName, shellList_, systemList_};
}
