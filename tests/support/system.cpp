#include "tests/support/system.h"

#include <shlobj.h>

#include "common/owners.h"
#include "common/product.h"
#include "setup/services.h"
#include "setup/state.h"
#include "tests/support/files.h"

void StartFreshState() {
  ResetSetupState();
  setupState.instance = GetModuleHandleA(nullptr);
  SHGetMalloc(&setupState.shellAllocator);
}

bool KeyExists(const char* parent, const char* sub) {
  RegKey key, child;
  return key.Open(HKEY_LOCAL_MACHINE, parent) && child.Open(key.get(), sub);
}

void DeleteKey(const char* parent, const char* sub) {
  RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, parent)) RegDeleteKeyA(key.get(), sub);
}

std::string RegistryText(const char* parent, const char* sub, const char* name, DWORD* size) {
  RegKey key, child;
  if (!key.Open(HKEY_LOCAL_MACHINE, parent) || !child.Open(key.get(), sub)) return "(no key)";
  char value[1024];
  DWORD length = sizeof value, type = 0;
  if (RegQueryValueExA(child.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value),
                       &length) != ERROR_SUCCESS)
    return "(no value)";
  if (size != nullptr) *size = length;
  return std::string(value, length > 0 ? length - 1 : 0);
}

std::string SpecialFolder(int csidl) {
  char path[MAX_PATH] = "";
  SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
  return path;
}

Link ReadLink(const std::string& path) {
  Link link;
  ComPtr<IShellLinkA> shell;
  ComPtr<IPersistFile> file;
  WCHAR wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              shell.out())) ||
      FAILED(shell->QueryInterface(IID_IPersistFile, file.out())) ||
      FAILED(file->Load(wide, STGM_READ)))
    return link;
  char text[MAX_PATH];
  if (SUCCEEDED(shell->GetPath(text, MAX_PATH, nullptr, 0))) link.target = text;
  if (SUCCEEDED(shell->GetWorkingDirectory(text, MAX_PATH))) link.workdir = text;
  if (SUCCEEDED(shell->GetDescription(text, MAX_PATH))) link.description = text;
  return link;
}

void RemoveInstalledProduct() {
  DeleteTree("C:\\Program Files\\Tavlo");
  DeleteTree(SpecialFolder(CSIDL_PROGRAMS) + "\\Tavlo");
  DeleteFileA((SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Tavlo.lnk").c_str());
  DeleteKey(AppPathsKey, "Tavlo.exe");
  DeleteKey(UninstallKey, "Tavlo");
}

std::string UninstallDat(const UninstallEntries& entries) {
  std::string text = "<?xml version=\"1.0\"?>\r\n<UNINSTALL>\r\n";
  for (const auto& [tag, value] : entries) text += "  <" + tag + ">" + value + "</" + tag + ">\r\n";
  return text + "</UNINSTALL>\r\n";
}
