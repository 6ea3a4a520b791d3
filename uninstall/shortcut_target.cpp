#include "uninstall/shortcut_target.h"

#include <windows.h>
#include <shlobj.h>

#include "common/owners.h"

bool ShortcutTarget(const char* link, char* out, size_t size) {
  ComPtr<IShellLinkA> shellLink;
  ComPtr<IPersistFile> file;
  WCHAR widePath[MAX_PATH];
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              shellLink.out())) ||
      FAILED(shellLink->QueryInterface(IID_IPersistFile, file.out())) ||
      MultiByteToWideChar(CP_ACP, 0, link, -1, widePath, MAX_PATH) == 0 ||
      FAILED(file->Load(widePath, STGM_READ)))
    return false;
  // The path as stored, not looked up anew: the target may be gone already.
  return shellLink->GetPath(out, int(size), nullptr, SLGP_RAWPATH) == S_OK && out[0] != '\0';
}
