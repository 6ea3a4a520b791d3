#include "setup/services.h"

#include "common/owners.h"
#include "common/text.h"

bool GetSpecialFolderPath(HWND owner, int folder, char* out) {
  ItemIdList list;
  if (FAILED(SHGetSpecialFolderLocation(owner, folder, list.out()))) return false;
  char path[MAX_PATH];
  if (!SHGetPathFromIDListA(list.get(), path)) return false;
  CopyText(out, MAX_PATH, path);
  return true;
}
