#include "common/install_scope.h"

#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstring>

#include "common/owners.h"
#include "common/paths.h"
#include "common/product.h"
#include "common/system_dll.h"
#include "common/system_paths.h"
#include "common/text.h"

namespace {

const int kMachineShortcutFolders[] = {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS,
                                       CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, -1};
const int kUserShortcutFolders[] = {CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY, -1};

// An installation for all users puts its shortcuts where every user sees them, in the
// common Start menu and on the common desktop, which only administrators change; the
// folders of the user who runs Setup would be another user's altogether when a standard
// user elevates with an administrator's password, and their places are the user's to
// redirect. An uninstall also looks in the user's own folders, where earlier versions put
// them.
const ScopePlaces kAllUsers = {
    InstallScope::AllUsers,
    HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", false,
    CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY, kMachineShortcutFolders,
    CSIDL_COMMON_APPDATA, "application data of all users",
    true, true};
const ScopePlaces kCurrentUser = {
    InstallScope::CurrentUser,
    HKEY_CURRENT_USER, "HKEY_CURRENT_USER", true,
    CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY, kUserShortcutFolders,
    CSIDL_LOCAL_APPDATA, "local application data of the user",
    false, false};

// The user's program files folder as the shell names it; Windows before 7, and Wine, may
// not know it, and then it is where Windows 7 puts it, Programs in the local application
// data.
bool KnownUserProgramFiles(char (&out)[MAX_PATH]) {
  auto known = SYSTEM_FUNCTION(GetModuleHandleA("shell32.dll"), SHGetKnownFolderPath);
  TaskText wide;
  if (known != nullptr &&
      SUCCEEDED(known(FOLDERID_UserProgramFiles, KF_FLAG_DONT_VERIFY, nullptr, wide.out())) &&
      WideCharToMultiByte(CP_ACP, 0, wide.get(), -1, out, MAX_PATH, nullptr, nullptr) > 0)
    return true;
  char local[MAX_PATH];
  return SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                    local)) &&
         FormatText(out, MAX_PATH, "%s\\Programs", local);
}

}  // namespace

const ScopePlaces& ScopePlacesOf(InstallScope scope) {
  return scope == InstallScope::CurrentUser ? kCurrentUser : kAllUsers;
}

const char* RegistryRootName(HKEY root) {
  return root == HKEY_CURRENT_USER ? kCurrentUser.rootName : kAllUsers.rootName;
}

bool UserProgramFiles(char (&out)[MAX_PATH]) {
  char given[MAX_PATH];
  return KnownUserProgramFiles(given) && CanonicalPath(given, out, sizeof out);
}

bool DefaultDestinationOf(InstallScope scope, char* out, size_t size) {
  char folder[MAX_PATH];
  bool ok = scope == InstallScope::AllUsers
                ? CopyText(out, size, DefaultDestination)
                : UserProgramFiles(folder) &&
                      FormatText(out, size, "%s\\%s", folder, ProductName);
  if (!ok && size > 0) out[0] = '\0';
  return ok;
}

bool CurrentUserSid(char (&out)[SidTextSize]) {
  Handle token;
  if (!OpenOwnToken(token)) return false;
  union {
    TOKEN_USER user;
    BYTE room[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
  } info;
  DWORD size = 0;
  LocalMemory text;
  return GetTokenInformation(token.get(), TokenUser, &info, sizeof info, &size) &&
         ConvertSidToStringSidA(info.user.User.Sid, reinterpret_cast<char**>(text.out())) &&
         CopyText(out, static_cast<const char*>(text.get()));
}

UsersPlaces::UsersPlaces() {
  const int shellFolders[] = {CSIDL_PROFILE, CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY};
  char given[MAX_PATH];
  for (int i = 0; i < 3; ++i)
    if (FAILED(SHGetFolderPathA(nullptr, shellFolders[i], nullptr, SHGFP_TYPE_CURRENT, given)) ||
        !CanonicalPath(given, folders_[i], MAX_PATH))
      folders_[i][0] = '\0';
  if (!UserProgramFiles(folders_[3])) folders_[3][0] = '\0';
}

const char* UsersPlaces::Holder(const char* path) const {
  for (const char* folder : folders_)
    if (folder[0] != '\0' && (EqualsNoCase(path, folder) || IsBelow(path, folder)))
      return folder;
  return nullptr;
}

bool UsersPlaces::Hold(const char* path) const { return Holder(path) != nullptr; }

bool UsersPlaces::HoldWithoutLink(const char* path) const {
  const char* place = Holder(path);
  if (place == nullptr) return false;
  // The nearest item of path that exists; nothing below the place exists when even the
  // place does not, and then no link can lie between them.
  char existing[MAX_PATH];
  if (!CopyText(existing, path)) return false;
  const size_t placeLength = strlen(place);
  while (GetFileAttributesA(existing) == INVALID_FILE_ATTRIBUTES)
    if (strlen(existing) <= placeLength || !CutAtLastBackslash(existing)) return true;
  Handle item(CreateFileA(existing, FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                          nullptr));
  Handle folder(CreateFileA(place, FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  char itemFinal[FinalPathSize], placeFinal[FinalPathSize], expected[2 * FinalPathSize];
  BY_HANDLE_FILE_INFORMATION info;
  // The place itself may be a link (followed above); only what lies below it may not.
  const bool placeItself = strlen(existing) == placeLength;
  return item.valid() && folder.valid() && GetFileInformationByHandle(item.get(), &info) &&
         (placeItself || !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) &&
         FinalPath(item.get(), itemFinal) && FinalPath(folder.get(), placeFinal) &&
         FormatText(expected, sizeof expected, "%s%s", placeFinal, existing + placeLength) &&
         EqualsNoCase(itemFinal, expected);
}
