#include "setup/install/install_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "common/owners.h"
#include "common/paths.h"
#include "common/system_paths.h"
#include "common/text.h"
#include "setup/state.h"

namespace {

bool Below(const char* path, const char* folder) {
  char canonical[MAX_PATH];
  return CanonicalPath(folder, canonical, sizeof canonical) && IsBelow(path, canonical);
}

// Both Program Files folders: the 32-bit one the program sees, and on 64-bit Windows the
// other, which only the environment names to a 32-bit program.
bool BelowProgramFiles(const char* path) {
  char folder[MAX_PATH];
  for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86})
    if (SUCCEEDED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder)) &&
        Below(path, folder))
      return true;
  DWORD length = GetEnvironmentVariableA("ProgramW6432", folder, sizeof folder);
  return length > 0 && length < sizeof folder && Below(path, folder);
}

}  // namespace

bool CreateInstallFolder(const char* path) {
  // A folder above the destination counts as much: whoever may rename it may put another
  // destination in its place.
  const char* destination = setupState.destinationDir;
  bool onTheWay = EqualsNoCase(path, destination) || IsBelow(destination, path);
  if (!onTheWay || !RunPlaces().foldersLikeProgramFiles || BelowProgramFiles(path))
    return CreateDirectoryA(path, nullptr);
  SecurityDescriptor permissions(ProgramFilesPermissions);
  // Not made at all rather than made open to everybody.
  return permissions.ok() && CreateDirectoryA(path, permissions.attributes());
}
