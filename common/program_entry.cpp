// The programs' entry point, in place of MinGW's startup code (they link with -nostartfiles).
// That code also prepares for what neither program uses, about 9 KB of each: patching
// references to a DLL's data made without dllimport (the link refuses such code instead:
// --disable-auto-import), callbacks of thread-local storage, hooks for math errors and
// floating-point signals, and the unwinder's frame tables. What the C runtime and C++ need
// is done here, in the same order: the runtime learns that this is a windowed program (its
// fatal errors show a box) and builds argv and the environment, the x87 unit gets the
// precision MinGW's code gave it, static constructors run, and the end goes through exit(),
// which runs the destructors and atexit functions and flushes the files.
#include <windows.h>

#include <float.h>
#include <stdlib.h>

#include "common/arguments.h"

// The C runtime's (msvcrt.dll) and libgcc's own start-up functions, which no header declares.
extern "C" {
struct StartupInfo {
  int newMode;
};
void __cdecl __set_app_type(int type);
int __cdecl __getmainargs(int* argc, char*** argv, char*** environment, int expandWildcards,
                          StartupInfo* startup);
void __main();  // runs the static constructors; their destructors at exit()
}

namespace {

const int GuiApplication = 2;  // msvcrt's _GUI_APP

}  // namespace

// MinGW's start-up code is also where atexit() lives, over the C runtime's _onexit table,
// which exit() runs: static destructors are registered here.
extern "C" int __cdecl atexit(void (*function)()) {
  return _onexit(reinterpret_cast<_onexit_t>(function)) != nullptr ? 0 : -1;
}

// Windows starts a 32-bit program with its stack aligned to 4 bytes only; the code below
// gets 16, as from MinGW's start-up code.
extern "C" __attribute__((force_align_arg_pointer)) void WinMainCRTStartup() {
  __set_app_type(GuiApplication);
  int argc;
  char** argv;
  char** environment;
  StartupInfo startup = {0};
  __getmainargs(&argc, &argv, &environment, 0, &startup);
  _fpreset();
  __main();
  STARTUPINFOA window = {};
  window.cb = sizeof window;
  GetStartupInfoA(&window);
  int show = (window.dwFlags & STARTF_USESHOWWINDOW) != 0 ? window.wShowWindow : SW_SHOWDEFAULT;
  exit(WinMain(GetModuleHandleA(nullptr), nullptr,
               const_cast<char*>(SkipProgramName(GetCommandLineA())), show));
}
