#include "tests/support/import_hook.h"

#include <cstring>

namespace {

// The import table's entry of the function in this program's image, or null.
void** FindEntry(const char* dll, const char* function) {
  BYTE* image = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(image);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(image + imports.VirtualAddress);
       module->Name != 0; ++module) {
    if (lstrcmpiA(reinterpret_cast<const char*>(image + module->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(image + module->OriginalFirstThunk);
    auto* entries = reinterpret_cast<IMAGE_THUNK_DATA*>(image + module->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++entries) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(image + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&entries->u1.Function);
    }
  }
  return nullptr;
}

void Store(void** entry, void* value) {
  DWORD protection = 0;
  if (!VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection)) return;
  *entry = value;
  VirtualProtect(entry, sizeof *entry, protection, &protection);
}

}  // namespace

ImportHook::ImportHook(const char* dll, const char* function, void* replacement)
    : entry_(FindEntry(dll, function)) {
  if (entry_ == nullptr) return;
  original_ = *entry_;
  Store(entry_, replacement);
}

ImportHook::~ImportHook() {
  if (entry_ != nullptr) Store(entry_, original_);
}

std::string RegistryName(HKEY key) {
  // NtQueryKey's KeyNameInformation: the name's length in bytes, then the name in UTF-16.
  using QueryKey = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  constexpr int KeyNameInformation = 3;
  auto query = reinterpret_cast<QueryKey>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryKey")));
  ULONG buffer[1024];
  ULONG size = 0;
  if (query == nullptr || query(key, KeyNameInformation, buffer, sizeof buffer, &size) != 0)
    return "";
  const WCHAR* name = reinterpret_cast<const WCHAR*>(buffer + 1);
  std::string text;
  for (ULONG i = 0; i < buffer[0] / sizeof(WCHAR); ++i) text += char(name[i]);
  return text;
}
