// Uninstall.exe: removes the installation of Tavlo that Setup recorded in Uninstall.dat
// beside it. See uninstall/uninstall.h for how its two processes share the work.
#include <windows.h>

#include "common/exit_codes.h"
#include "common/run_log.h"
#include "common/system_dll.h"
#include "uninstall/command_line.h"
#include "uninstall/uninstall.h"

namespace {

int Run(const Options& options, const char* commandLine) {
  // The copy adds to the log its first process began.
  if (options.log[0] != '\0' && !OpenRunLog(options.log, options.copy)) return ExitLogFailure;
  LogStart(options.copy ? "Tavlo Uninstaller (temporary copy)" : "Tavlo Uninstaller",
           commandLine);
  if (options.bad) {
    LogLine("Bad command line: a word that is not a switch of the uninstaller, or a value "
            "that cannot be used");
    return ExitBadCommandLine;
  }
  return options.directory != nullptr ? RemoveInstallation(options) : StartUninstall(options);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  // Its copy runs from the temporary folder, where anyone can leave a DLL.
  RestrictDllSearchToSystem();
  Options options = ParseCommandLine(commandLine);
  int code = Run(options, commandLine);
  // Nothing when the log went to the copy, which writes the last line.
  LogExit(code, UninstallExitMeaning(code));
  return code;
}
