#include "tests/support/host_path.h"

#include <windows.h>

#include <vector>

std::string HostPath(const std::string& linuxPath) {
  std::string path = "Z:" + linuxPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string StandinPath(const char* catalogueName) {
  return HostPath(std::string(STANDINS_DIR) + "/" + catalogueName);
}

std::string LinuxPath(const std::string& windowsPath) {
  using Convert = char*(CDECL*)(const WCHAR*);
  auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  std::vector<WCHAR> wide(windowsPath.size() + 1);
  MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide.data(), int(wide.size()));
  char* linux = convert != nullptr ? convert(wide.data()) : nullptr;
  if (linux == nullptr) return "";
  std::string path = linux;
  HeapFree(GetProcessHeap(), 0, linux);
  return path;
}
