#include "uninstall/remover.h"

#include <cstring>

#include "common/file_error.h"
#include "common/install_scope.h"
#include "common/owners.h"
#include "common/paths.h"
#include "common/product.h"
#include "common/run_log.h"
#include "common/text.h"
#include "record/record_file.h"
#include "uninstall/dialogs.h"
#include "uninstall/messages.h"
#include "uninstall/shortcut_target.h"

namespace {

constexpr const char* ClassesKey = "Software\\Classes";
// Far deeper than any key of this product; a tree deeper than that is left whole.
constexpr int MaxKeyDepth = 32;
// Registry values read to tell whose a key is: a command line or a path, with room to spare.
constexpr size_t ValueSize = 1024;

// The key below the installation's registry root that holds a key entry's sub-key.
const char* ParentKey(Target target) {
  switch (target) {
    case Target::AppKey:
      return AppPathsKey;
    case Target::UninstKey:
      return UninstallKey;
    default:
      return ClassesKey;
  }
}

bool IsSharePath(const char* path) { return path[0] == '\\' && path[1] == '\\'; }

bool KeyExists(HKEY root, const char* parent, const char* name) {
  RegKey parentKey, key;
  return parentKey.OpenForReading(root, parent) &&
         key.OpenForReading(parentKey.get(), name);
}

// Whether something is there, or may be: only a path found missing is gone. A device
// (NUL) is always there.
bool PathExists(const char* path) {
  return NamesDevice(path) || GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ||
         !IsMissing(GetLastError());
}

// The key with all its sub-keys (the system deletes only a key without any).
bool DeleteKeyTree(HKEY parent, const char* name, int depth) {
  {
    RegKey key;
    if (!key.Open(parent, name)) return false;
    char child[256];
    DWORD size = sizeof child;
    while (depth < MaxKeyDepth && RegEnumKeyExA(key.get(), 0, child, &size, nullptr, nullptr,
                                                 nullptr, nullptr) == ERROR_SUCCESS) {
      if (!DeleteKeyTree(key.get(), child, depth + 1)) return false;
      size = sizeof child;
    }
  }
  return RegDeleteKeyA(parent, name) == ERROR_SUCCESS;
}

// Whether the folder holds nothing but item (a path directly in it).
bool HoldsOnly(const char* folder, const char* item) {
  const char* name = strrchr(item, '\\');
  char pattern[MAX_PATH];
  if (name == nullptr || size_t(name - item) != strlen(folder) || !StartsWithNoCase(item, folder) ||
      !FormatText(pattern, sizeof pattern, "%s\\*", folder))
    return false;
  FindHandle found(pattern);
  for (bool more = found.found(); more; more = found.Next()) {
    const char* entry = found.data.cFileName;
    if (strcmp(entry, ".") != 0 && strcmp(entry, "..") != 0 && !EqualsNoCase(entry, name + 1))
      return false;
  }
  return found.found();
}

// The actions not reached, and those that stayed, whose things are gone since become
// Absent, so that the plan's Trim leaves in the record exactly what is still there.
void MarkWhatIsGone(RemovalPlan& plan, HKEY root) {
  for (Action& action : plan) {
    bool open = action.outcome == Outcome::Pending || action.outcome == Outcome::Stayed;
    if (!open || action.target == Target::Ignored) continue;
    bool gone = IsPathTarget(action.target)
                    ? !PathExists(action.text)
                    : !KeyExists(root, ParentKey(action.target), action.text);
    if (gone) action.outcome = Outcome::Absent;
  }
}

const char* OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Removed: return "Removed";
    case Outcome::AtRestart: return "Removed at the next restart";
    case Outcome::Absent: return "Already gone";
    case Outcome::Stayed: return "Not removed";
    case Outcome::NotEmpty: return "Not removed, still holds other files";
    case Outcome::NotOurs: return "Not removed, another installation's";
    case Outcome::Refused: return "Not removed, no installation's to remove";
    case Outcome::Pending: break;
  }
  return "Not reached";
}

// The log's line of an item, written as soon as its outcome is known: a removal that is
// killed leaves a log that tells what it had done.
void LogOutcome(const Action& action) {
  if (action.text != nullptr) LogLine("%s: %s", OutcomeText(action.outcome), action.text);
}

// The folders items are removed from, opened before the first item is: the installation
// directory, held for the whole removal, and the shell folders.
class Anchors {
 public:
  explicit Anchors(const Places& places) {
    all_[InstallationAnchor].Open(places.installDir, true);
    for (int i = 0; i + 1 < Count && places.shellFolders[i] != nullptr; ++i)
      if (places.shellFolders[i][0] != '\0') all_[i + 1].Open(places.shellFolders[i], false);
  }
  Anchor& installation() { return all_[InstallationAnchor]; }
  // The final path of the action's anchor; empty when it could not be opened.
  const char* Final(int anchor) const {
    return anchor >= 0 && anchor < Count ? all_[anchor].final() : "";
  }

 private:
  static constexpr int Count = 8;  // the installation directory and the shell folders
  Anchor all_[Count];
};

class Remover {
 public:
  Remover(RemovalPlan& plan, Removal& removal, int steps)
      : plan_(plan), places_(plan.places()), removal_(removal), progress_(!removal.silent, steps),
        anchors_(places_) {}
  Ending Run();

 private:
  Ending Stop(const Action* unreached, Ending ending);
  Outcome Remove(const Action& action);
  Outcome RemoveFile(const Action& action);
  Outcome RemoveFolder(const Action& action);
  Outcome FolderLeft(const char* path, DWORD error);
  Outcome RemoveKey(const Action& action);
  Reach Open(const Action& action, Handle& item);
  bool InPlace(const Action& action, const char* final) const;
  Outcome ShortcutOwner(const Action& action);
  Outcome MoveProgramAway(const char* path);
  Outcome RenameForRestart(const char* path);
  bool Belongs(Target target, RegKey& key);
  bool ValueNamesPathBelow(const char* value, const char* folder) const;
  void ShowStatus(const Action& action);

  RemovalPlan& plan_;
  const Places& places_;
  Removal& removal_;
  ProgressWindow progress_;
  ComInit com_;  // the shell's link object reads the shortcuts
  Anchors anchors_;
  // The last item the system deletes at the next restart: the folder holding only it goes
  // then too.
  char atRestart_[MAX_PATH] = "";
  bool cancelled_ = false;
};

Ending Remover::Run() {
  CopyText(removal_.installFinal, anchors_.Final(InstallationAnchor));
  bool decided = false;
  for (Action* action = plan_.begin(); action != plan_.end(); ++action) {
    if (action->target == Target::Ignored) continue;
    if (IsUninstallItself(action->target) && !decided) {
      // Everything else is done: the uninstall itself stays while anything else does.
      MarkWhatIsGone(plan_, removal_.root);
      for (const Action& done : plan_)
        if (done.outcome == Outcome::Stayed) return Stop(action, Ending::Kept);
      decided = true;
    }
    ShowStatus(*action);
    action->outcome = Remove(*action);
    LogOutcome(*action);
    if (cancelled_) return Stop(action + 1, Ending::Cancelled);
    // The entry in the list of programs goes first of the uninstall itself: one that stayed
    // keeps what it starts.
    if (action->target == Target::UninstKey && action->outcome == Outcome::Stayed)
      return Stop(action + 1, Ending::Kept);
  }
  return Ending::Finished;
}

// Ended before the plan's end: what is gone since counts as gone, and each action not
// reached has its line in the log too.
Ending Remover::Stop(const Action* unreached, Ending ending) {
  MarkWhatIsGone(plan_, removal_.root);
  for (; unreached != plan_.end(); ++unreached)
    if (unreached->target != Target::Ignored) LogOutcome(*unreached);
  return ending;
}

Outcome Remover::Remove(const Action& action) {
  // Never touched, and named when it is there; no later run could remove it either, so it
  // holds nothing back. A share is not asked: the question alone would sign in to whatever
  // server a record names.
  if (action.target == Target::Refused)
    return IsSharePath(action.text) || PathExists(action.text) ? Outcome::Refused
                                                               : Outcome::Absent;
  if (IsFileTarget(action.target)) return RemoveFile(action);
  if (IsFolderTarget(action.target)) return RemoveFolder(action);
  return RemoveKey(action);
}

// The action's item, opened for deletion when it may go: no link itself and, every link on
// the way resolved, still in the folder the plan found it in.
Reach Remover::Open(const Action& action, Handle& item) {
  char final[FinalPathSize];
  Reach reach = OpenItem(action.text, IsFolderTarget(action.target), item, final);
  return reach == Reach::Ready && !InPlace(action, final) ? Reach::Refused : reach;
}

bool Remover::InPlace(const Action& action, const char* final) const {
  const char* anchor = anchors_.Final(action.anchor);
  if (anchor[0] == '\0') return false;
  if (action.target != Target::RecordFolder) return IsBelow(final, anchor);
  // A folder Setup made above the installation directory: the directory lies in it as
  // their paths say.
  char expected[FinalPathSize];
  return FormatText(expected, sizeof expected, "%s%s", final,
                    places_.installDir + strlen(action.text)) &&
         EqualsNoCase(expected, anchor);
}

Outcome Remover::RemoveFile(const Action& action) {
  // Read before it is opened for deletion, which lets nobody else read it.
  if (action.anchor != InstallationAnchor && PathExists(action.text)) {
    Outcome owner = ShortcutOwner(action);
    if (owner != Outcome::Pending) return owner;
  }
  for (;;) {
    Handle item;
    Reach reach = Open(action, item);
    if (reach == Reach::Gone) return Outcome::Absent;
    if (reach == Reach::Refused) return Outcome::Stayed;
    if (reach == Reach::Ready) {
      if (DeleteThrough(item.get())) return Outcome::Removed;
      if (action.target == Target::Program) {
        item.Reset(nullptr);
        Outcome moved = MoveProgramAway(action.text);
        if (moved != Outcome::Pending) return moved;
      }
    }
    if (removal_.silent || !AskToRetry(progress_.window(), action.text)) {
      cancelled_ = true;
      return Outcome::Stayed;
    }
  }
}

// A shortcut in the Programs or desktop folders goes only while it starts something in
// the installation: another installation may have put its own there since, under the same
// name. Pending when it may go.
Outcome Remover::ShortcutOwner(const Action& action) {
  char target[MAX_PATH];
  if (!ShortcutTarget(action.text, target, sizeof target)) return Outcome::Stayed;
  return ValueNamesPathBelow(target, places_.installDir) ? Outcome::Pending : Outcome::NotOurs;
}

// In a silent uninstall the process that started the copy still runs from the
// installation's uninstaller, and the system keeps a running program's file. It can still
// be renamed on its volume: into the copy's folder, which goes when the copy does. From
// another volume it can only go at the next restart (RenameForRestart): a copy
// (MOVEFILE_COPY_ALLOWED) would leave the running file where it is, and Windows calls that
// a success. Pending when neither could be done.
Outcome Remover::MoveProgramAway(const char* path) {
  removal_.movedProgram[0] = '\0';
  char moved[MAX_PATH];
  if (removal_.copyFolder == nullptr ||
      !FormatText(moved, sizeof moved, "%s\\Original %s", removal_.copyFolder,
                  places_.programName))
    return Outcome::Pending;
  if (MoveFileExA(path, moved, MOVEFILE_REPLACE_EXISTING)) {
    CopyText(removal_.movedProgram, moved);
    return Outcome::Removed;
  }
  return GetLastError() == ERROR_NOT_SAME_DEVICE ? RenameForRestart(path) : Outcome::Pending;
}

// The restart's delete names a fresh name beside the file, never the file's own: by the
// restart a later install may have put its own uninstaller there, which must stay. The
// file takes that name at once, as Setup keeps a file in use aside (Tav*.tmp).
Outcome Remover::RenameForRestart(const char* path) {
  char aside[MAX_PATH];
  if (!NewFileBeside(path, aside)) return Outcome::Pending;
  if (!MoveFileExA(path, aside, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(aside);
    return Outcome::Pending;
  }
  if (!MoveFileExA(aside, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    MoveFileExA(aside, path, 0);
    return Outcome::Pending;
  }
  LogLine("Renamed, to be deleted at the next restart: %s, as %s", path, aside);
  CopyText(removal_.aside, aside);
  CopyText(atRestart_, aside);
  return Outcome::AtRestart;
}

Outcome Remover::RemoveFolder(const Action& action) {
  // Held, the directory could not be deleted by anyone, this removal included; its final
  // path, which the directory must still have, stays known.
  if (action.target == Target::RecordFolder && EqualsNoCase(action.text, places_.installDir))
    anchors_.installation().Close();
  Handle item;
  switch (Open(action, item)) {
    case Reach::Gone:
      return Outcome::Absent;
    case Reach::Ready:
      break;
    default:
      return Outcome::Stayed;
  }
  // Only an empty folder goes: what the user put in it stays, and so does the folder.
  if (DeleteThrough(item.get())) return Outcome::Removed;
  DWORD error = GetLastError();
  item.Reset(nullptr);
  return FolderLeft(action.text, error);
}

Outcome Remover::FolderLeft(const char* path, DWORD error) {
  if (error != ERROR_DIR_NOT_EMPTY) return Outcome::Stayed;
  if (atRestart_[0] == '\0' || !HoldsOnly(path, atRestart_) ||
      !MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    return Outcome::NotEmpty;
  CopyText(atRestart_, path);
  return Outcome::AtRestart;
}

// A registry value names a path below folder, in whatever form it was written.
bool Remover::ValueNamesPathBelow(const char* value, const char* folder) const {
  char canonical[ValueSize];
  CanonicalValue(value, places_.canonical, canonical, sizeof canonical);
  return NamesPathBelow(canonical, folder);
}

// Whether the key still belongs to this installation: another installation, in another
// directory, may have taken the same name over since.
bool Remover::Belongs(Target target, RegKey& key) {
  char value[ValueSize];
  switch (target) {
    case Target::AppKey:
      return key.GetDefaultText(value, sizeof value) &&
             ValueNamesPathBelow(value, places_.installDir);
    case Target::UninstKey: {
      char canonical[ValueSize];
      if (!key.GetText("UninstallString", value, sizeof value)) return false;
      CanonicalValue(value, places_.canonical, canonical, sizeof canonical);
      return NamesProgram(canonical, plan_.programPath());
    }
    default: {  // a file class: its program or its icon lies in the installation
      for (const char* subKey : {"shell\\open\\command", "DefaultIcon"}) {
        RegKey sub;
        if (sub.OpenForReading(key.get(), subKey) && sub.GetDefaultText(value, sizeof value) &&
            ValueNamesPathBelow(value, places_.installDir))
          return true;
      }
      return false;
    }
  }
}

Outcome Remover::RemoveKey(const Action& action) {
  const char* parentName = ParentKey(action.target);
  RegKey parent, key;
  if (!parent.Open(removal_.root, parentName) || !key.Open(parent.get(), action.text))
    return KeyExists(removal_.root, parentName, action.text) ? Outcome::Stayed : Outcome::Absent;
  if (!Belongs(action.target, key)) return Outcome::NotOurs;
  key.Close();
  return DeleteKeyTree(parent.get(), action.text, 0) ? Outcome::Removed : Outcome::Stayed;
}

void Remover::ShowStatus(const Action& action) {
  char status[MAX_PATH + 16];
  if (IsPathTarget(action.target)) {
    const char* name = strrchr(action.text, '\\');
    FormatText(status, sizeof status, "Removing %s...", name != nullptr ? name + 1 : action.text);
  } else {
    CopyText(status, "Updating Registry...");
  }
  progress_.Step(status);
}

// Whether the record lists the path as a file or folder; accounted: whether the plan names
// it as left over on its own account, or it goes at the next restart.
bool Listed(const RemovalPlan& plan, const char* path, bool& accounted) {
  bool listed = false;
  accounted = false;
  for (const Action& action : plan) {
    if (!IsPathTarget(action.target) || action.text == nullptr || !EqualsNoCase(action.text, path))
      continue;
    listed = true;
    accounted = accounted || action.outcome == Outcome::Stayed ||
                action.outcome == Outcome::NotEmpty || action.outcome == Outcome::AtRestart ||
                action.outcome == Outcome::Refused;
  }
  return listed;
}

// What a folder that stayed still holds: what the user made in it, or another program put
// there. None of it was the uninstall's to remove: it is named, but it is no failure; what
// the record never listed is named in the log too. aside: the uninstaller's file renamed
// beside itself, which goes at the next restart ("" for none).
void ListFolder(const RemovalPlan& plan, const char* aside, const char* folder,
                Leftovers& leftovers) {
  char pattern[MAX_PATH];
  bool listed = false;
  if (FormatText(pattern, sizeof pattern, "%s\\*", folder)) {
    FindHandle found(pattern);
    for (bool more = found.found(); more; more = found.Next()) {
      const char* name = found.data.cFileName;
      if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
      listed = true;
      char path[Leftovers::ItemSize];
      FormatText(path, sizeof path, "%s\\%s", folder, name);
      bool accounted = false;
      bool inRecord = Listed(plan, path, accounted);
      if (accounted || EqualsNoCase(path, aside)) continue;
      leftovers.AddUsersPath(path);
      if (!inRecord) LogLine("Not removed, not installed by Setup: %s", path);
    }
  }
  // Nothing to show for it: the folder itself stayed.
  if (!listed) leftovers.AddPath(folder);
}

}  // namespace

Ending CarryOut(RemovalPlan& plan, Removal& removal) {
  int steps = 0;
  for (const Action& action : plan) steps += action.target != Target::Ignored;
  Remover remover(plan, removal, steps);
  return remover.Run();
}

void CollectLeftovers(const RemovalPlan& plan, const Removal& removal, Leftovers& leftovers) {
  for (const Action& action : plan) {
    if (action.outcome == Outcome::NotEmpty) {
      ListFolder(plan, removal.aside, action.text, leftovers);
    } else if (action.outcome == Outcome::Refused) {
      if (NamesDevice(action.text))
        leftovers.AddName(action.text);
      else
        leftovers.AddPath(action.text);
    } else if (action.outcome != Outcome::Stayed) {
      continue;
    } else if (IsPathTarget(action.target)) {
      // A file entry that named a folder stayed untouched; a folder entry may have removed
      // it since.
      if (PathExists(action.text)) leftovers.AddPath(action.text);
    } else {
      char key[Leftovers::ItemSize];
      FormatText(key, sizeof key, "%s\\%s\\%s", RegistryRootName(removal.root),
                 ParentKey(action.target), action.text);
      leftovers.AddName(key);
    }
  }
}
