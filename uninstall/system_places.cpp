#include "uninstall/system_places.h"

#include <shlobj.h>

#include "common/system_paths.h"

namespace {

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
  char given[MAX_PATH];
  if (!SHGetSpecialFolderPathA(nullptr, given, csidl, FALSE) ||
      !CanonicalPath(given, out, sizeof out))
    out[0] = '\0';
}

}  // namespace

SystemPlaces::SystemPlaces(const char* installDir, const char* programName,
                           InstallScope scope) {
  static_assert(sizeof kSystemFolders / sizeof *kSystemFolders == SystemCount, "one each");
  // Where Setup puts the scope's shortcuts: the program group and the desktop.
  const int* shell = ScopePlacesOf(scope).shortcutFolders;
  int shellCount = 0;
  for (; shellCount < ShellCount && shell[shellCount] != -1; ++shellCount) {
    SpecialFolder(shell[shellCount], shellFolders_[shellCount]);
    shellList_[shellCount] = shellFolders_[shellCount];
  }
  shellList_[shellCount] = nullptr;
  int count = 0;
  for (int csidl : kSystemFolders) {
    SpecialFolder(csidl, systemFolders_[count]);
    systemList_[count] = systemFolders_[count];
    ++count;
  }
  systemList_[count] = nullptr;
  places_ = {installDir, programName, shellList_, systemList_, CanonicalPath};
}
