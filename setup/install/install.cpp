#include "setup/install/install.h"

#include <memory>

#include "common/exit_codes.h"
#include "common/owners.h"
#include "common/product.h"
#include "common/run_log.h"
#include "common/text.h"
#include "recovery/journal_place.h"
#include "setup/catalogue.h"
#include "setup/earlier_installation.h"
#include "setup/handover/handover.h"
#include "setup/install/cleanup.h"
#include "setup/install/extract.h"
#include "setup/install/registration.h"
#include "setup/install/shortcuts.h"
#include "setup/journal/log.h"
#include "setup/progress/progress.h"
#include "setup/report_error.h"
#include "setup/state.h"

namespace {

using RowStep = bool (*)(HWND owner, int row);

// One phase: every row with the flag, in table order. A failure or a confirmed Cancel stops
// it before the next row; a row is never retried.
bool RunPhase(HWND owner, uint32_t flag, RowStep step, bool ok) {
  for (int row = 0; row < FileTableCount && ok && !setupState.cancelRequested; ++row)
    if (FileTable[row].flags & flag) ok = step(owner, row);
  return ok;
}

// A record-only file is the installation's when the run writes it (the record itself, the
// version file of an upgrade), when an earlier record of Tavlo's listed it, or when none is
// there yet: what the game puts there later is the game's. One that was there before the run
// and that no record listed is its owner's: it stays out of the record, and the log says so.
bool RecordOnly(HWND, int row) {
  Log& log = *setupState.log;
  const char* name = FileTable[row].name;
  char path[MAX_PATH];
  if (FormatText(path, sizeof path, "%s\\%s", setupState.destinationDir, name) &&
      GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES && !EqualsNoCase(path, log.path()) &&
      !log.journal.Wrote(path) && !log.Lists(TagFile, path)) {
    LogLine("Not recorded, there before this run: %s", path);
    return true;
  }
  log.RecordPath(TagFile, setupState.destinationDir, name);
  return true;
}

bool InstallEverything(HWND owner) {
  if (ShouldCleanUpPreviousVersion()) CleanUpPreviousVersion();
  bool ok = RunPhase(owner, FlagInstall, InstallFile, true);
  ok = RunPhase(owner, FlagUninstaller, RegisterUninstaller, ok);
  ok = RunPhase(owner, FlagRecordOnly, RecordOnly, ok);
  if (ok && !setupState.cancelRequested) ok = RegisterAppPath(owner);
  ok = RunPhase(owner, FlagShortcut, CreateGroupShortcut, ok);
  if (setupState.desktopShortcut && ok && !setupState.cancelRequested)
    ok = CreateDesktopShortcut(owner);
  return ok;
}

// Writes Uninstall.dat, which finishes the run; false after it was reported.
bool CommitRecord(HWND owner, Log& log) {
  switch (log.Commit()) {
    case RecordWrite::Written:
      LogLine("Record written: %s", log.path());
      return true;
    case RecordWrite::CannotWrite:
      return ReportSystemError(owner, GetLastError(), "I/O error");
    case RecordWrite::CannotCreate:
      break;
  }
  return ReportSystemError(owner, GetLastError(), "Can't create file %s", log.path());
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

void LogChoices() {
  LogLine("Destination: %s", setupState.destinationDir);
  LogLine("Program group: %s", setupState.programGroup);
  LogLine("Desktop shortcut: %s", YesNo(setupState.desktopShortcut));
  LogLine("Readme shown afterwards: %s",
          YesNo(setupState.showReadme && setupState.readmeIndex >= 0));
  LogLine("Game started afterwards: %s", YesNo(setupState.startGame));
}

// What the run ended with, told from what happened: finished (and whether a restart must
// finish it), or not finished because of a failure, whose Windows error tells which, or of
// a cancel.
int ExitCodeOfRun(bool finished, bool restartNeeded) {
  if (finished) return restartNeeded ? ExitRestartNeeded : ExitSuccess;
  if (setupState.failed) return FailureExitCode(setupState.failureError);
  return setupState.cancelRequested ? ExitUserCancelled : ExitFailed;
}

// The journal cannot be made: nothing has changed, and the run ends as failed.
int JournalFailed(HWND owner, const JournalPlace& place) {
  ReportSystemError(owner, GetLastError(), "Can't create file %s", place.path);
  return ExitCodeOfRun(false, false);
}

// Its place cannot be made, or must not be used: the condition and the folder it concerns.
int JournalPlaceFailed(HWND owner, PlaceFault fault, const char* where) {
  switch (fault) {
    case PlaceFault::NotAFolder:
      ReportError(owner, "Can't create folder %s: a file of that name is in the way", where);
      break;
    case PlaceFault::Link:
      ReportError(owner, "Can't use folder %s: it is a link to another place", where);
      break;
    case PlaceFault::OthersCanChange:
      ReportError(owner,
                  "Can't use folder %s: users other than the administrators could move or "
                  "delete what it holds",
                  where);
      break;
    case PlaceFault::Failed:
    case PlaceFault::None:
      ReportSystemError(owner, GetLastError(), "Can't create %s", where);
      break;
  }
  return ExitCodeOfRun(false, false);
}

}  // namespace

void SetProgressTotals(Progress& progress) {
  int32_t bytes = 0, shortcuts = 0;
  for (int row = 0; row < FileTableCount; ++row) {
    if (FileTable[row].flags & FlagsWithPayload) bytes += FileTable[row].size;
    if (FileTable[row].flags & FlagShortcut) ++shortcuts;
  }
  progress.bytesTotal = bytes;
  progress.stepsTotal = shortcuts + (setupState.desktopShortcut ? 1 : 0) + 1;
}

bool ShouldCleanUpPreviousVersion() {
  return setupState.earlierInstalled &&
         MajorVersion(setupState.installedVersionMS) == UpgradeMajorVersion &&
         EqualsNoCase(setupState.destinationDir, setupState.installedDir);
}

int RunInstall(HWND owner) {
  LogChoices();
  bool ok;
  bool finished;
  bool restartNeeded = false;
  {
    // Silent: COM without the window of its single-threaded apartment, as the program has
    // none (the shell link object works in either apartment).
    ComInit com(setupState.mode == RunMode::Silent);
    if (!com.ok()) {
      ReportError(owner, "Failed to initialize with OLE");
      return ExitFailed;
    }
    // No run without its journal on disk: one that was killed could not be undone.
    JournalPlace place;
    const char* where = nullptr;
    if (!ScopeJournalPlace(setupState.scope, place)) {
      ReportError(owner, "Can't find the folder for %s", RunPlaces().journalBaseName);
      return ExitCodeOfRun(false, false);
    }
    PlaceFault fault = MakeJournalPlace(place, where);
    if (fault != PlaceFault::None) return JournalPlaceFailed(owner, fault, where);
    // Reads the existing Uninstall.dat before the clean-up may put it aside.
    Log log(place);
    if (!log.began()) return JournalFailed(owner, place);
    setupState.log = &log;
    // Silent: no window at all, and nothing to draw.
    auto progress = std::make_unique<Progress>(owner, setupState.mode != RunMode::Silent);
    setupState.progress = progress.get();
    log.Record(TagAppName, ProductName);
    SetProgressTotals(*progress);
    ok = InstallEverything(owner);
    progress.reset();
    setupState.progress = nullptr;
    // One rule for a run that does not finish, whether the user cancelled or a step (the
    // record's writing included) failed: it leaves the machine as it found it.
    finished = ok && !setupState.cancelRequested && CommitRecord(owner, log);
    if (finished) restartNeeded = log.restartNeeded();
    else log.Rollback();
    setupState.log = nullptr;
  }  // the log is destroyed, then COM released
  if (finished) StartChosenPrograms();
  return ExitCodeOfRun(finished, restartNeeded);
}
