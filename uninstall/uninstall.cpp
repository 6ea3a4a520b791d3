#include "uninstall/uninstall.h"

#include <windows.h>

#include <cstring>
#include <memory>

#include "common/elevation.h"
#include "common/exit_codes.h"
#include "common/owners.h"
#include "common/run_log.h"
#include "common/system_paths.h"
#include "common/text.h"
#include "record/record.h"
#include "record/record_file.h"
#include "uninstall/dialogs.h"
#include "uninstall/messages.h"
#include "uninstall/remover.h"
#include "uninstall/self_copy.h"
#include "uninstall/system_places.h"
#include "xml/rxml.h"

namespace {

bool OwnProgram(char (&path)[MAX_PATH]) {
  return OwnProgramPath(path) && strchr(path, '\\') != nullptr;
}

const char* FileName(const char* path) { return strrchr(path, '\\') + 1; }

void SayError(bool silent, const char* format, const char* path) {
  char message[MessageSize];
  FormatText(message, sizeof message, format, path);
  LogFailure(message, 0);
  if (!silent) ShowPathMessage(nullptr, format, path, true);
}

// The record of the installation in installDir, in root; false, after saying why, when
// there is none to act on.
bool LoadUsableRecord(const char* installDir, bool silent, Rxml& root,
                      char (&path)[MAX_PATH]) {
  // A path too long for the system would name another file once cut.
  if (!FormatText(path, sizeof path, "%s\\%s", installDir, RecordFileName)) {
    SayError(silent, RecordUnreadableText, installDir);
    return false;
  }
  switch (LoadRecord(path, root)) {
    case RecordState::Usable:
      return true;
    case RecordState::Unreadable:
      SayError(silent, RecordUnreadableText, path);
      return false;
    default:
      SayError(silent, RecordDamagedText, path);
      return false;
  }
}

bool AnyAtRestart(const RemovalPlan& plan) {
  for (const Action& action : plan)
    if (action.outcome == Outcome::AtRestart) return true;
  return false;
}

// After the removal: the record goes with everything else, or, kept or cut short, it is
// rewritten to list exactly what is still there, so that a later uninstall finishes the
// job. Cut short by the user's Cancel, the run ends as cancelled; by a file in use in a
// silent run, or with anything the record lists left, as failed. What the record never
// listed (the user's files in its folders) stays, named, and is no failure.
int Conclude(RemovalPlan& plan, Rxml& record, const char* recordPath, const Removal& removal,
             Ending ending, char (&message)[MessageSize]) {
  if (ending != Ending::Finished) {
    plan.Trim();
    // Only into the directory the removal began in: one swapped for a link meanwhile leads
    // elsewhere.
    if (!StillAt(plan.places().installDir, removal.installFinal) ||
        ReplaceRecordFile(record, recordPath) != RecordWrite::Written)
      LogLine("Could not write the record of what is left: %s", recordPath);
  }
  if (ending == Ending::Cancelled) {
    CopyText(message, CancelledText);
    return removal.silent ? ExitFailed : ExitUserCancelled;
  }
  Leftovers leftovers;
  CollectLeftovers(plan, removal, leftovers);
  leftovers.FinalMessage(message, sizeof message,
                         ending == Ending::Kept ? plan.places().installDir : nullptr);
  if (leftovers.anyOfTheRecord() || ending == Ending::Kept) return ExitFailed;
  return AnyAtRestart(plan) ? ExitRestartNeeded : ExitSuccess;
}

// The removal in the given directory; movedProgram receives where the installation's
// uninstaller went, if it moved.
int RemoveIn(const Options& options, InstallScope scope, char (&movedProgram)[MAX_PATH]) {
  char program[MAX_PATH], installDir[MAX_PATH], recordPath[MAX_PATH];
  if (!OwnProgram(program)) return ExitFailed;
  std::unique_ptr<Rxml> record = NewRxml(RecordRootName);
  if (!record || !CanonicalPath(options.directory, installDir, sizeof installDir)) {
    SayError(options.silent, RecordUnreadableText, options.directory);
    return ExitDamagedRecord;
  }
  LogLine("Installation: %s", installDir);
  if (!LoadUsableRecord(installDir, options.silent, *record, recordPath))
    return ExitDamagedRecord;
  SystemPlaces places(installDir, FileName(program), scope);
  RemovalPlan plan;
  if (!plan.Build(*record, places.get())) {
    SayError(options.silent, RecordDamagedText, recordPath);
    return ExitDamagedRecord;
  }
  char ownFolder[MAX_PATH];
  CopyText(ownFolder, program);
  CutAtLastBackslash(ownFolder);
  Removal removal = {options.silent, options.copy ? ownFolder : nullptr, "", "", "",
                     ScopePlacesOf(scope).root};
  Ending ending = CarryOut(plan, removal);
  CopyText(movedProgram, removal.movedProgram);
  char message[MessageSize];
  int code = Conclude(plan, *record, recordPath, removal, ending, message);
  if (!options.silent) ShowMessage(nullptr, message, false);
  return code;
}

}  // namespace

bool NeedsAdministratorRights(InstallScope scope) {
  return ScopePlacesOf(scope).administratorRights;
}

bool InstallationFolder(const Options& options, char (&out)[MAX_PATH]) {
  char program[MAX_PATH];
  if (options.directory != nullptr) return CanonicalPath(options.directory, out, sizeof out);
  if (!OwnProgram(program)) return false;
  CutAtLastBackslash(program);
  return CanonicalPath(program, out, sizeof out);
}

int StartUninstall(const Options& options, HANDLE claim) {
  char program[MAX_PATH], installDir[MAX_PATH], recordPath[MAX_PATH];
  if (!OwnProgram(program)) return ExitFailed;
  CopyText(installDir, program);
  CutAtLastBackslash(installDir);
  LogLine("Installation: %s", installDir);
  std::unique_ptr<Rxml> record = NewRxml(RecordRootName);
  if (!record || !LoadUsableRecord(installDir, options.silent, *record, recordPath))
    return ExitDamagedRecord;
  if (!options.silent) {
    bool yes = AskToRemove();
    LogLine("Question: remove Tavlo and all of its components? Answer: %s", yes ? "Yes" : "No");
    if (!yes) return ExitUserCancelled;
  }
  TempCopy copy;
  bool made = copy.Create(program);
  // Started from a shortcut, this process's current directory is the installation's, and
  // a folder that is a process's current directory cannot be removed.
  if (made) SetCurrentDirectoryA(copy.folder());
  if (made) LogLine("The removal goes on in a temporary copy: %s", copy.folder());
  // The copy goes on writing the log: this process lets go of it first.
  CloseRunLog();
  if (!made || !copy.Start(installDir, options.silent, options.log, claim)) {
    if (options.log[0] != '\0') OpenRunLog(options.log, true);
    SayError(options.silent, CannotStartText, copy.folder());
    return ExitFailed;
  }
  return options.silent ? copy.Wait() : ExitSuccess;
}

int RemoveInstallation(const Options& options, InstallScope scope) {
  if (options.waitForParent) WaitForParent();
  char movedProgram[MAX_PATH] = "";
  int code = RemoveIn(options, scope, movedProgram);
  if (options.copy) RemoveOwnCopy(movedProgram);
  return code;
}
