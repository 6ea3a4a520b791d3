// A DLL that someone left beside a program under the name of a system DLL (version.dll,
// comctl32.dll): when it is loaded, it leaves "<its own path>.loaded" beside itself. Its
// functions, named like those that programs and Wine's own DLLs take from the real ones,
// do nothing and report failure (see planted_dll.def).
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char path[MAX_PATH + 8];
  DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  CopyMemory(path + length, ".loaded", sizeof ".loaded");
  HANDLE marker = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  return TRUE;
}

// Without WINAPI: a function of no parameters returns alike in both conventions, and the
// 32-bit name then carries no "@0" that the export names of planted_dll.def would lack.
extern "C" __declspec(dllexport) INT_PTR PlantedFunction() { return 0; }
