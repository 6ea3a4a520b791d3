#include "common/system_dll.h"

#include "common/text.h"

void RestrictDllSearchToSystem() {
  // Looked up at run time: Windows before 7 may lack it, and then the program still runs.
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  auto setDirectories = reinterpret_cast<SetDirectories>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDirectories != nullptr) setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE LoadSystemLibrary(const char* name) {
  char path[MAX_PATH];
  UINT length = GetSystemDirectoryA(path, sizeof path);
  if (length == 0 || length >= sizeof path) return nullptr;
  size_t used = length;
  if (!FormatText(path + used, sizeof path - used, "\\%s", name)) return nullptr;
  // A second load of the same DLL only counts up its reference; the module stays for the
  // life of the process either way.
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadCommonControls() { return LoadLibraryA("comctl32.dll"); }
