#include "setup/install/install.h"

#include <shellapi.h>

#include <memory>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "recovery/journal_place.h"
#include "setup/catalogue.h"
#include "setup/earlier_installation.h"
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

bool RecordOnly(HWND, int row) {
  setupState.log->RecordPath(TagFile, setupState.destinationDir, FileTable[row].name);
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

// Writes Uninstall.dat, which finishes the run; false after an error box.
bool CommitRecord(HWND owner, Log& log) {
  switch (log.Commit()) {
    case RecordWrite::Written:
      return true;
    case RecordWrite::CannotWrite:
      return ReportError(owner, "I/O error");
    case RecordWrite::CannotCreate:
      break;
  }
  return ReportError(owner, "Can't create file %s", log.path());
}

void ShellOpen(const char* name) {
  char path[MAX_PATH];
  if (!FormatText(path, sizeof path, "%s\\%s", setupState.destinationDir, name)) return;
  ShellExecuteA(nullptr, "open", path, nullptr, setupState.destinationDir, SW_SHOWNORMAL);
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

bool RunInstall(HWND owner) {
  bool ok;
  bool finished;
  {
    ComInit com;
    if (!com.ok()) return ReportError(owner, "Failed to initialize with OLE");
    // No run without its journal on disk: one that was killed could not be undone.
    JournalPlace place;
    if (!MakeJournalPlace(place)) return ReportError(owner, "Can't create file %s", place.path);
    // Reads the existing Uninstall.dat before the clean-up may put it aside.
    Log log(place);
    if (!log.began()) return ReportError(owner, "Can't create file %s", place.path);
    setupState.log = &log;
    auto progress = std::make_unique<Progress>(owner);
    setupState.progress = progress.get();
    log.Record(TagAppName, ProductName);
    SetProgressTotals(*progress);
    ok = InstallEverything(owner);
    progress.reset();
    setupState.progress = nullptr;
    // One rule for a run that does not finish, whether the user cancelled or a step (the
    // record's writing included) failed: it leaves the machine as it found it.
    finished = ok && !setupState.cancelRequested && CommitRecord(owner, log);
    if (!finished) log.Rollback();
    setupState.log = nullptr;
  }  // the log is destroyed, then COM released
  if (finished) {
    if (setupState.showReadme && setupState.readmeIndex >= 0) OpenReadme();
    if (setupState.startGame) StartGame();
  }
  return finished || (ok && setupState.cancelRequested);
}

void OpenReadme() { ShellOpen(FileTable[setupState.readmeIndex].name); }

void StartGame() { ShellOpen(ProductExeName); }
