// Uninstall.exe: removes the installation of Tavlo that Setup recorded in Uninstall.dat
// beside it. See uninstall/uninstall.h for how its two processes share the work.
#include <windows.h>

#include "common/exit_codes.h"
#include "common/system_dll.h"
#include "recovery/recover.h"
#include "uninstall/command_line.h"
#include "uninstall/dialogs.h"
#include "uninstall/uninstall.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  // Its copy runs from the temporary folder, where anyone can leave a DLL.
  RestrictDllSearchToSystem();
  Options options = ParseCommandLine(commandLine);
  // The temporary copy holds the claim of the process that started it, through the handle it
  // inherits (uninstall/self_copy.h), and takes none of its own; that process carried out
  // any unfinished run before it read the record.
  RunClaim claim;
  if (!options.copy) {
    auto tell = [&options](const char* text, bool warning) {
      if (!options.silent) ShowMessage(nullptr, text, warning);
    };
    if (!StartRun(claim, tell)) return ExitAlreadyRunning;
    claim.ShareWithChildren();
  }
  return options.directory != nullptr ? RemoveInstallation(options) : StartUninstall(options);
}
