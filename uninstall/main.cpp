// Uninstall.exe: removes the installation of Tavlo that Setup recorded in Uninstall.dat
// beside it. See uninstall/uninstall.h for how its two processes share the work.
#include <windows.h>

#include "common/system_dll.h"
#include "uninstall/command_line.h"
#include "uninstall/uninstall.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  // Its copy runs from the temporary folder, where anyone can leave a DLL.
  RestrictDllSearchToSystem();
  Options options = ParseCommandLine(commandLine);
  return options.directory != nullptr ? RemoveInstallation(options) : StartUninstall(options);
}
