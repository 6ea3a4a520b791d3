#include "setup/wizard/pickers.h"

#include <shlobj.h>

#include "common/owners.h"
#include "common/system_paths.h"
#include "common/text.h"
#include "setup/services.h"
#include "setup/state.h"
#include "setup/wizard/folder_paths.h"

namespace {

constexpr const char* DestinationTitle =
    "Select the destination. A new directory Tavlo will be created here if none exists.";
constexpr const char* GroupTitle = "Select the Program Group where to add the Tavlo icons.";

// Shows the folder picker rooted at a special folder. True when the user chose a folder
// with a file-system path, which is then in chosen (MAX_PATH bytes); displayName (MAX_PATH
// bytes, may be chosen itself) gets the picker's display name. The chosen item list is
// freed before the root's.
bool PickFolder(HWND owner, int rootFolder, const char* title, char* displayName, char* chosen) {
  ItemIdList root;
  if (FAILED(SHGetSpecialFolderLocation(owner, rootFolder, root.out()))) return false;
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pidlRoot = root.get();
  info.pszDisplayName = displayName;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseCallback;
  info.lParam = 0;
  ItemIdList picked;
  picked.Reset(SHBrowseForFolderA(&info));
  return picked.get() != nullptr && SHGetPathFromIDListA(picked.get(), chosen);
}

}  // namespace

void BrowseDestination(HWND display) {
  char* chosen = setupState.scratchPath;
  if (!PickFolder(display, CSIDL_DRIVES, DestinationTitle, chosen, chosen)) return;
  char joined[sizeof setupState.destinationDir];
  JoinProductDirectory(joined, sizeof joined, chosen);
  // Shown and recorded in the one form the uninstaller compares ("D:\Tavlo", long names).
  if (!CanonicalPath(joined, setupState.destinationDir, sizeof setupState.destinationDir))
    CopyText(setupState.destinationDir, joined);
  // The display draws destinationDir; setting its text makes it redraw.
  SetWindowTextA(display, setupState.destinationDir);
}

void BrowseProgramGroup(HWND edit) {
  char chosen[MAX_PATH];
  const int programsFolder = RunPlaces().programs;
  if (!PickFolder(edit, programsFolder, GroupTitle, chosen, chosen)) return;
  char programs[MAX_PATH];
  bool programsKnown = GetSpecialFolderPath(edit, programsFolder, programs);
  CopyText(setupState.programGroup,
           GroupRelativeToPrograms(chosen, programsKnown ? programs : nullptr));
  SetWindowTextA(edit, setupState.programGroup);
}

int CALLBACK BrowseCallback(HWND picker, UINT event, LPARAM, LPARAM) {
  if (event != BFFM_INITIALIZED) return 0;
  // The picker opens where the product directory would be made: its parent folder.
  CopyText(setupState.scratchPath, setupState.destinationDir);
  CutAtLastBackslash(setupState.scratchPath);
  SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(setupState.scratchPath));
  return 0;
}

void DrawDestination(const DRAWITEMSTRUCT& item) {
  RECT rect = item.rcItem;
  FillRect(item.hDC, &rect, GetSysColorBrush(COLOR_BTNFACE));
  // The destination itself: the control's text only serves to make the display redraw.
  DrawTextA(item.hDC, setupState.destinationDir, -1, &rect,
            DT_PATH_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
}
