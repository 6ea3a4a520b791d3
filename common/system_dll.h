// DLLs from the system folder only. A setup program typically runs from a Downloads folder,
// where anyone may have left a DLL named like a system one; Windows looks in the program's
// own folder first for every DLL that is not a KnownDLL. The programs therefore import only
// KnownDLLs and take every other system DLL from here.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

// Limits the DLL search of this process to System32, where the system can (Windows 7 and
// later, or earlier ones with update KB2533623). The first thing each program does.
void RestrictDllSearchToSystem();

// The DLL of that name (for example "version.dll") loaded from the system folder by its
// full path; null when it cannot be loaded. It stays loaded for the life of the process.
HMODULE LoadSystemLibrary(const char* name);

// The common controls, loaded by name after RestrictDllSearchToSystem: the side-by-side
// dependency of the program's manifest then gives version 6 (visual styles) from the
// system's assembly store, which Windows consults before any folder. A full path would give
// the classic version 5 of System32 instead. Null when they cannot be loaded.
HMODULE LoadCommonControls();

// The function of module (null: none) typed as its declaration in the Windows headers, or
// null when it is missing. Use it through SYSTEM_FUNCTION.
template <class Function>
Function ModuleFunction(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
#define SYSTEM_FUNCTION(module, name) ModuleFunction<decltype(&name)>(module, #name)

// The functions of VERSION.dll the programs call, from the system folder's copy. Each is
// null when it cannot be had.
struct VersionFunctions {
  HMODULE dll = LoadSystemLibrary("version.dll");
  decltype(&GetFileVersionInfoSizeA) getSize = SYSTEM_FUNCTION(dll, GetFileVersionInfoSizeA);
  decltype(&GetFileVersionInfoA) getInfo = SYSTEM_FUNCTION(dll, GetFileVersionInfoA);
  decltype(&VerQueryValueA) query = SYSTEM_FUNCTION(dll, VerQueryValueA);
  bool ok() const { return getSize != nullptr && getInfo != nullptr && query != nullptr; }
};

// The functions of the common controls the programs call (see LoadCommonControls). Each is
// null when it cannot be had.
struct CommonControlsFunctions {
  HMODULE dll = LoadCommonControls();
  decltype(&InitCommonControlsEx) initControls = SYSTEM_FUNCTION(dll, InitCommonControlsEx);
  decltype(&CreatePropertySheetPageA) createPage = SYSTEM_FUNCTION(dll, CreatePropertySheetPageA);
  decltype(&PropertySheetA) propertySheet = SYSTEM_FUNCTION(dll, PropertySheetA);
};

// Registers the window class of the progress bar (msctls_progress32), which the common
// controls register only when asked, before a dialog that holds one is made.
inline void RegisterProgressBarClass() {
  CommonControlsFunctions controls;
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_PROGRESS_CLASS};
  if (controls.initControls != nullptr) controls.initControls(&classes);
}
