#include "setup/install/shortcuts.h"

#include <shlobj.h>

#include <cstring>

#include "common/file_error.h"
#include "common/owners.h"
#include "common/product.h"
#include "common/system_paths.h"
#include "common/text.h"
#include "setup/catalogue.h"
#include "setup/install/extract.h"
#include "setup/journal/log.h"
#include "setup/progress/progress.h"
#include "setup/report_error.h"
#include "setup/services.h"
#include "setup/state.h"

namespace {

constexpr const char* kShortcutError = "Failed to create shortcut icon";

bool FolderExists(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A special folder, or a folder below it, in the one form of every path that Setup records
// (long names, single backslashes, none at the end), into out[size]. False when the shell
// cannot name the special folder.
bool ShortcutFolder(HWND owner, int csidl, const char* below, char* out, size_t size) {
  char special[MAX_PATH];
  char joined[2 * MAX_PATH];
  return GetSpecialFolderPath(owner, csidl, special) &&
         FormatText(joined, sizeof joined, "%s\\%s", special, below) &&
         CanonicalPath(joined, out, size);
}

// Whether the folder the shortcuts go into is itself, no link nor reached through one: an
// installation for all users writes into the common folders with administrator rights, and
// a link there would lead its links anywhere. False, with the system's reason, otherwise.
bool NoLinkOnTheWay(const char* folder) {
  // One that is not there is left to the link's save, which tells why.
  if (!FolderExists(folder) || IsWhereNamed(folder)) return true;
  SetLastError(ErrorStoppedAtLink);
  return false;
}

// The program group's folder into setupState.scratchPath, created (and its new folders
// recorded) when missing, and reached through no link. The empty group is the Programs
// folder itself. False when the Programs folder cannot be had.
bool PrepareGroupFolder(HWND owner) {
  char* group = setupState.scratchPath;
  if (!ShortcutFolder(owner, RunPlaces().programs, setupState.programGroup, group,
                      sizeof setupState.scratchPath))
    return false;
  if (!FolderExists(group)) {
    // With a trailing backslash the folder walk creates the group folder itself, and records
    // it with every folder it creates on the way.
    size_t length = strlen(group);
    if (length + 1 >= sizeof setupState.scratchPath) return false;
    group[length] = '\\';
    group[length + 1] = '\0';
    CreateParentFolders(TagFolder, group);
    group[length] = '\0';
  }
  return NoLinkOnTheWay(group);
}

}  // namespace

bool CreateShellLink(const char* folder, const char* workdir, const char* target,
                     const char* arguments, const char* title) {
  ComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.out())))
    return FailedWithoutSystemError();
  char targetPath[MAX_PATH];
  char linkPath[520];
  if (!FormatText(targetPath, sizeof targetPath, "%s\\%s", workdir, target) ||
      !FormatText(linkPath, sizeof linkPath, "%s\\%s.lnk", folder, title))
    return FailedWithoutSystemError();
  link->SetPath(targetPath);
  link->SetDescription(title);
  link->SetWorkingDirectory(workdir);
  if (arguments != nullptr) link->SetArguments(arguments);
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.out())))
    return FailedWithoutSystemError();
  WCHAR widePath[520];
  if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, 520) == 0) return false;
  // A link of that name already there is kept aside rather than overwritten.
  if (!setupState.log->journal.WillWrite(linkPath)) return false;
  SetLastError(ERROR_SUCCESS);
  HRESULT saved = file->Save(widePath, TRUE);
  // A file that could not be written gives its system error, as a result or left behind.
  if (FAILED(saved) && HRESULT_FACILITY(saved) == FACILITY_WIN32)
    SetLastError(HRESULT_CODE(saved));
  if (FAILED(saved)) return false;
  setupState.log->Record(TagFile, linkPath);
  return true;
}

// The shortcut error, with the system's reason where a link file in use gave one (the shell
// reports its own failures as COM results, which leave none). Taken before the progress
// step, whose messages may change it.
bool ReportShortcutError(HWND owner, DWORD error) {
  return ReportSystemError(owner, error, kShortcutError);
}

bool CreateGroupShortcut(HWND owner, int row) {
  setupState.progress->SetStatus("Creating icons...");
  SetLastError(ERROR_SUCCESS);
  if (!PrepareGroupFolder(owner)) return ReportShortcutError(owner, GetLastError());
  const FileEntry& entry = FileTable[row];
  bool result = CreateShellLink(setupState.scratchPath, setupState.destinationDir, entry.name,
                                nullptr, entry.shortcutTitle);
  DWORD error = GetLastError();
  setupState.progress->Step();
  return result || ReportShortcutError(owner, error);
}

bool CreateDesktopShortcut(HWND owner) {
  setupState.progress->SetStatus("Creating icons...");
  SetLastError(ERROR_SUCCESS);
  char desktop[MAX_PATH];
  if (!ShortcutFolder(owner, RunPlaces().desktop, "", desktop, sizeof desktop) ||
      !NoLinkOnTheWay(desktop))
    return ReportShortcutError(owner, GetLastError());
  bool result =
      CreateShellLink(desktop, setupState.destinationDir, ProductExeName, nullptr, ProductName);
  DWORD error = GetLastError();
  setupState.progress->Step();
  return result || ReportShortcutError(owner, error);
}
