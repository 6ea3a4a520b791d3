// Uninstall.exe: removes the installation of Tavlo that Setup recorded in Uninstall.dat
// beside it. See uninstall/uninstall.h for how its two processes share the work.
#include <windows.h>

#include "common/elevation.h"
#include "common/exit_codes.h"
#include "common/run_log.h"
#include "common/text.h"
#include "common/system_dll.h"
#include "recovery/recover.h"
#include "recovery/single_run.h"
#include "uninstall/command_line.h"
#include "uninstall/dialogs.h"
#include "uninstall/installation_scope.h"
#include "uninstall/uninstall.h"

namespace {

// Another run going on, or what became of a Setup run that did not end: in the log, and
// unless silent in a message.
void Tell(const Options& options, const char* text, bool warning) {
  LogLine("%s", text);
  if (!options.silent) ShowMessage(nullptr, text, warning);
}

// The log as a full path: the temporary copy goes on writing it from another current
// directory. Left as given when it has none, to fail as it is.
void MakeLogPathFull(Options& options) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(options.log, sizeof full, full, nullptr);
  if (options.log[0] != '\0' && length > 0 && length < sizeof full) CopyText(options.log, full);
}

// The claim of the run: the one its first process handed to the temporary copy, or to the
// process it started with administrator rights, or taken anew. Only a copy that holds the
// handed claim is the copy: that process carried out any unfinished run before it read the
// record, and nobody started in between. A start that merely says it is the copy (/COPY) is
// a start like any other, with its own claim, its recovery, and a removal in place that
// leaves its own file alone. A start that says it was handed the run (/HANDOVER) is only
// ever that: called with it by the caller's check, which ends it when it holds no claim.
// A claim taken anew is the one of the installation's scope: the user's own for an
// installation for the user alone, the machine's otherwise.
bool ClaimRun(Options& options, InstallScope scope, RunClaim& claim) {
  if (options.copy && claim.Adopt(reinterpret_cast<HANDLE>(options.handedClaim))) return true;
  options.copy = false;
  if (options.handedOver) return claim.AdoptFrom(options.handover);
  return scope == InstallScope::CurrentUser ? claim.TakeUsers() : claim.Take();
}

// A start with the hand-over switch whose first process is not the one that started it, or
// is gone: nobody holds the uninstall for it or waits for its end. It removes nothing and
// ends; its line goes to the log the switches name.
int NoFirstProcess(const Options& options, const char* commandLine) {
  if (options.log[0] != '\0' && OpenRunLog(options.log, true))
    LogStart("Tavlo Uninstaller", commandLine);
  LogLine("Started to take over an uninstall, but the uninstaller that started it is gone or "
          "did not start it: nothing is done");
  return ExitFailed;
}

// Without administrator rights, where the installation needs them: the uninstaller's own
// file, in the installation's folder that only administrators can change, starts again
// with them and does the work; this process ends with its code. The temporary copy is made
// by that process, never by this one: a copy made without administrator rights lies where
// the user can change it, and could be swapped for another program before it ran with them.
int HandOverToElevatedProcess(const Options& options, const char* commandLine, HANDLE claim) {
  LogLine("Without administrator rights: the uninstaller starts itself again with them");
  CloseRunLog();
  Handle elevated;
  DWORD error = 0;
  if (!StartElevatedCopyOfSelf(commandLine, claim, elevated, error)) {
    if (options.log[0] != '\0') OpenRunLog(options.log, true);
    LogFailure("The uninstaller was not started with administrator rights", error);
    return ElevationFailureExitCode(error);
  }
  // The log is the elevated process's, and then its copy's, which writes its last line.
  DWORD code = ExitFailed;
  if (WaitForSingleObject(elevated.get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(elevated.get(), &code))
    code = ExitFailed;
  return int(code);
}

int Run(Options& options, const char* commandLine) {
  // The claim comes before the log, which the other run may be writing.
  bool copyAsked = options.copy;
  bool handOverAsked = options.handedOver;
  // Told before the claim, which it decides; only read, it changes nothing. A folder that
  // cannot be told is left to the removal to refuse.
  char installDir[MAX_PATH];
  const InstallScope scope = InstallationFolder(options, installDir)
                                 ? InstallationScope(installDir)
                                 : InstallScope::AllUsers;
  RunClaim claim;
  if (!ClaimRun(options, scope, claim)) {
    if (handOverAsked) return NoFirstProcess(options, commandLine);
    // Its own log all the same, added to and never cut: the other run may be writing it.
    if (options.log[0] != '\0' && OpenRunLog(options.log, true))
      LogStart("Tavlo Uninstaller", commandLine);
    Tell(options, AlreadyRunningText, true);
    return ExitAlreadyRunning;
  }
  // The copy adds to the log its first process began; should that fail now, it goes on
  // without: the removal it was started for, and the removal of the copy itself after,
  // must not stop for the log.
  const bool addToLog = options.copy || options.handedOver;
  if (options.log[0] != '\0' && !OpenRunLog(options.log, addToLog) && !options.copy)
    return ExitLogFailure;
  LogStart(options.copy ? "Tavlo Uninstaller (temporary copy)" : "Tavlo Uninstaller",
           commandLine);
  if (copyAsked && !options.copy)
    LogLine("Started as the temporary copy, but not with the claim of an uninstall that made "
            "it: an uninstall like any other");
  if (options.bad) {
    LogLine("Bad command line: a word that is not a switch of the uninstaller, or a value "
            "that cannot be used");
    return ExitBadCommandLine;
  }
  // A process started with the hand-over switch never starts itself again: one the first
  // process started has done its part, and anyone else's start is a plain uninstall.
  if (!options.copy && !handOverAsked && NeedsAdministratorRights(scope) &&
      !HasAdministratorRights())
    return HandOverToElevatedProcess(options, commandLine, claim.get());
  RecoveryReport recovery;
  if (!options.copy) {
    char message[RecoveryMessageSize];
    recovery = RecoverUnfinishedRun(scope, message, sizeof message);
    const bool unfinished = recovery.outcome == RecoveryReport::Outcome::Unfinished;
    if (message[0] != '\0') Tell(options, message, unfinished);
    // Nothing else may change the machine before a later start has put the rest back.
    if (unfinished) return ExitFailed;
  }
  return ExitCodeAfterRecovery(recovery, options.directory != nullptr
                                             ? RemoveInstallation(options, scope)
                                             : StartUninstall(options, claim.get()));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  // Its copy runs from the temporary folder, where anyone can leave a DLL.
  RestrictDllSearchToSystem();
  Options options = ParseCommandLine(commandLine);
  MakeLogPathFull(options);
  int code = Run(options, commandLine);
  // Nothing when the log went to the copy, which writes the last line.
  LogExit(code, UninstallExitMeaning(code));
  return code;
}
