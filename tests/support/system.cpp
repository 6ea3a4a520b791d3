#include "tests/support/system.h"

#include <shlobj.h>

#include "common/owners.h"
#include "common/system_dll.h"
#include "common/product.h"
#include "setup/services.h"
#include "setup/state.h"
#include "tests/support/files.h"

void StartFreshState() {
  ResetSetupState();
  setupState.instance = GetModuleHandleA(nullptr);
  SHGetMalloc(&setupState.shellAllocator);
  // Loaded before the test starts the thread that works the windows: under Wine 8, loading
  // the common controls while another thread of the process works windows now and then hung
  // the wizard before it showed (its thread blocked in a call to Linux). The program itself
  // has no second thread.
  LoadCommonControls();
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
