#include "tests/support/system.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include "common/owners.h"
#include "common/product.h"
#include "common/system_dll.h"
#include "recovery/journal_place.h"
#include "setup/catalogue.h"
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

bool KeyExists(const char* parent, const char* sub, REGSAM view) {
  RegKey key, child;
  return key.Open(HKEY_LOCAL_MACHINE, parent, KEY_ALL_ACCESS | view) &&
         child.Open(key.get(), sub, KEY_ALL_ACCESS | view);
}

namespace {

// Sets the key's access list; a null one lets everybody in.
bool SetKeyAccess(const char* parent, const char* sub, PACL acl, REGSAM view = 0) {
  RegKey key, child;
  if (!key.Open(HKEY_LOCAL_MACHINE, parent, KEY_ALL_ACCESS | view) ||
      !child.Open(key.get(), sub, WRITE_DAC | view))
    return false;
  SECURITY_DESCRIPTOR descriptor;
  return InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
         RegSetKeySecurity(child.get(), DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
}

}  // namespace

bool RestrictKey(const char* parent, const char* sub, REGSAM allowed) {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everybody = nullptr;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everybody))
    return false;
  alignas(DWORD) BYTE buffer[256];
  auto* acl = reinterpret_cast<PACL>(buffer);
  bool set = InitializeAcl(acl, sizeof buffer, ACL_REVISION) &&
             (allowed == 0 || AddAccessAllowedAce(acl, ACL_REVISION, allowed, everybody)) &&
             SetKeyAccess(parent, sub, acl);
  FreeSid(everybody);
  return set;
}

void UnrestrictKey(const char* parent, const char* sub, REGSAM view) {
  SetKeyAccess(parent, sub, nullptr, view);
}

void DeleteKey(const char* parent, const char* sub, REGSAM view) {
  UnrestrictKey(parent, sub, view);
  RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, parent, KEY_ALL_ACCESS | view))
    RegDeleteKeyExA(key.get(), sub, view, 0);
}

std::string RegistryText(const char* parent, const char* sub, const char* name, DWORD* size,
                         REGSAM view) {
  RegKey key, child;
  if (!key.Open(HKEY_LOCAL_MACHINE, parent, KEY_ALL_ACCESS | view) ||
      !child.Open(key.get(), sub, KEY_ALL_ACCESS | view))
    return "(no key)";
  char value[1024];
  DWORD length = sizeof value, type = 0;
  if (RegQueryValueExA(child.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value),
                       &length) != ERROR_SUCCESS)
    return "(no value)";
  if (size != nullptr) *size = length;
  return std::string(value, length > 0 ? length - 1 : 0);
}

DWORD RegistryNumber(const char* parent, const char* sub, const char* name) {
  RegKey key, child;
  DWORD value = 0, length = sizeof value, type = 0;
  if (!key.OpenForReading(HKEY_LOCAL_MACHINE, parent) ||
      !child.OpenForReading(key.get(), sub) ||
      RegQueryValueExA(child.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                       &length) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return 0xFFFFFFFF;
  return value;
}

std::string SpecialFolder(int csidl) {
  char path[MAX_PATH] = "";
  SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
  return path;
}

bool UnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

std::string DaclOf(const std::string& path) {
  LocalMemory descriptor, text;
  PACL dacl = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, descriptor.out()) != ERROR_SUCCESS ||
      !ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor.get(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
          reinterpret_cast<char**>(text.out()), nullptr))
    return "";
  return static_cast<const char*>(text.get());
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

bool WriteLink(const std::string& path, const std::string& target) {
  ComPtr<IShellLinkA> shell;
  ComPtr<IPersistFile> file;
  WCHAR wide[MAX_PATH];
  return SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IShellLinkA, shell.out())) &&
         SUCCEEDED(shell->SetPath(target.c_str())) &&
         SUCCEEDED(shell->QueryInterface(IID_IPersistFile, file.out())) &&
         MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) != 0 &&
         SUCCEEDED(file->Save(wide, TRUE));
}

void RemoveInstalledProduct() {
  // With any journal a failed test left, which the next start would carry out.
  DeleteTree(SpecialFolder(CSIDL_COMMON_APPDATA) + "\\" + ProductPublisher);
  DeleteTree("C:\\Program Files\\Tavlo");
  // The common folders, where an installation for all users puts its shortcuts, and the
  // user's own, where earlier versions did.
  for (int programs : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS})
    DeleteTree(SpecialFolder(programs) + "\\Tavlo");
  for (int desktop : {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY})
    DeleteFileA((SpecialFolder(desktop) + "\\Tavlo.lnk").c_str());
  DeleteKey(AppPathsKey, "Tavlo.exe");
  DeleteKey(UninstallKey, "Tavlo");
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, MachineRunKey);
}

std::string UninstallDat(const UninstallEntries& entries) {
  std::string text = "<?xml version=\"1.0\"?>\r\n<UNINSTALL>\r\n";
  for (const auto& [tag, value] : entries) text += "  <" + tag + ">" + value + "</" + tag + ">\r\n";
  return text + "</UNINSTALL>\r\n";
}

UninstallEntries CompleteRecord(const std::string& destination, bool desktopShortcut,
                                const std::string& groupName) {
  const std::string programs = SpecialFolder(CSIDL_COMMON_PROGRAMS);
  const std::string group = groupName.empty() ? programs : programs + "\\" + groupName;
  UninstallEntries entries = {{"APPNAME", "Tavlo"}};
  std::vector<std::string> folders = {destination};
  for (int row = 0; row < FileTableCount; ++row) {
    if (!(FileTable[row].flags & FlagInstall)) continue;
    std::string name = FileTable[row].name;
    entries.push_back({"FILE", destination + "\\" + name});
    size_t slash = name.find('\\');
    std::string folder = destination + "\\" + name.substr(0, slash);
    if (slash != std::string::npos && folders.back() != folder) folders.push_back(folder);
  }
  for (const char* name : {"Uninstall.exe", "Tavlo.dat", "Uninstall.dat"})
    entries.push_back({"FILE", destination + "\\" + name});
  entries.push_back({"FILE", group + "\\Tavlo.lnk"});
  entries.push_back({"FILE", group + "\\Uninstall Tavlo.lnk"});
  if (desktopShortcut)
    entries.push_back({"FILE", SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Tavlo.lnk"});
  for (const std::string& folder : folders) entries.push_back({"FOLDER", folder});
  // Every folder of the group's name, outermost first; none for the Programs folder itself.
  for (size_t end = 0; end < groupName.size(); ++end) {
    end = groupName.find('\\', end);
    if (end == std::string::npos) end = groupName.size();
    entries.push_back({"FOLDER", programs + "\\" + groupName.substr(0, end)});
  }
  entries.push_back({"APPKEY", "Tavlo.exe"});
  entries.push_back({"UNINSTKEY", "Tavlo"});
  return entries;
}
