#include "uninstall/remover.h"

#include <cstring>

#include "common/file_error.h"
#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "uninstall/dialogs.h"
#include "uninstall/messages.h"

namespace {

constexpr const char* ClassesKey = "Software\\Classes";
// Far deeper than any key of this product; a tree deeper than that is left whole.
constexpr int MaxKeyDepth = 32;

// The key under HKEY_LOCAL_MACHINE that holds a key entry's sub-key.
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

// Whether neither the item nor any folder between the trusted part of its path and it is
// a link: removing through one would reach outside the installation.
bool IsFreeOfLinks(const char* path, size_t trustedLength) {
  char prefix[MAX_PATH];
  if (!CopyText(prefix, path)) return false;
  size_t length = strlen(prefix);
  for (size_t end = trustedLength < length ? trustedLength + 1 : length; end <= length; ++end) {
    if (end < length && prefix[end] != '\\') continue;
    char cut = prefix[end];
    prefix[end] = '\0';
    DWORD attributes = GetFileAttributesA(prefix);
    prefix[end] = cut;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return false;
  }
  return true;
}

// The item's attributes when it may be touched; otherwise the outcome it ends with.
bool Reachable(const Action& action, DWORD& attributes, Outcome& outcome) {
  attributes = GetFileAttributesA(action.text);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    outcome = IsMissing(GetLastError()) ? Outcome::Absent : Outcome::Stayed;
    return false;
  }
  bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  outcome = Outcome::Stayed;
  return isFolder == IsFolderTarget(action.target) &&
         IsFreeOfLinks(action.text, action.trustedLength);
}

// In a silent uninstall the process that started the copy still runs from the
// installation, and the system keeps a running program's file. It can still be renamed:
// into the copy's folder, which goes when the copy does.
bool MoveProgramAway(const char* path, Removal& removal) {
  removal.movedProgram[0] = '\0';
  if (removal.copyFolder == nullptr ||
      !FormatText(removal.movedProgram, sizeof removal.movedProgram, "%s\\Original %s",
                  removal.copyFolder, removal.programName))
    return false;
  // No copying: a copy would leave the file where it is.
  if (MoveFileExA(path, removal.movedProgram, MOVEFILE_REPLACE_EXISTING)) return true;
  removal.movedProgram[0] = '\0';
  return false;
}

Outcome RemoveFile(const Action& action, Removal& removal, ProgressWindow& progress,
                   bool& cancelled) {
  DWORD attributes;
  Outcome outcome;
  if (!Reachable(action, attributes, outcome)) return outcome;
  // A read-only file is still the installation's.
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesA(action.text, attributes & ~FILE_ATTRIBUTE_READONLY);
  if (action.target == Target::Program &&
      (DeleteFileA(action.text) || MoveProgramAway(action.text, removal)))
    return Outcome::Removed;
  while (!DeleteFileA(action.text)) {
    if (removal.silent || !AskToRetry(progress.window(), action.text)) {
      cancelled = true;
      return Outcome::Stayed;
    }
  }
  return Outcome::Removed;
}

Outcome RemoveFolder(const Action& action) {
  DWORD attributes;
  Outcome outcome;
  if (!Reachable(action, attributes, outcome)) return outcome;
  // Only an empty folder goes: what the user put in it stays, and so does the folder.
  return RemoveDirectoryA(action.text) ? Outcome::Removed : Outcome::Stayed;
}

bool KeyExists(const char* parent, const char* name) {
  RegKey parentKey, key;
  return parentKey.OpenForReading(HKEY_LOCAL_MACHINE, parent) &&
         key.OpenForReading(parentKey.get(), name);
}

bool SubKeyNamesPathBelow(const RegKey& key, const char* subKey, const char* folder) {
  RegKey sub;
  char value[1024];
  return sub.OpenForReading(key.get(), subKey) && sub.GetDefaultText(value, sizeof value) &&
         NamesPathBelow(value, folder);
}

// Whether the key still belongs to this installation: another installation, in another
// directory, may have taken the same name over since.
bool Belongs(Target target, RegKey& key, const Removal& removal, const char* programPath) {
  char value[1024];
  switch (target) {
    case Target::AppKey:
      return key.GetDefaultText(value, sizeof value) &&
             NamesPathBelow(value, removal.installDir);
    case Target::UninstKey:
      return key.GetText("UninstallString", value, sizeof value) &&
             NamesProgram(value, programPath);
    default:  // a file class: its program or its icon lies in the installation
      return SubKeyNamesPathBelow(key, "shell\\open\\command", removal.installDir) ||
             SubKeyNamesPathBelow(key, "DefaultIcon", removal.installDir);
  }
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

Outcome RemoveKey(const Action& action, const Removal& removal, const char* programPath) {
  const char* parentName = ParentKey(action.target);
  RegKey parent, key;
  if (!parent.Open(HKEY_LOCAL_MACHINE, parentName) || !key.Open(parent.get(), action.text))
    return KeyExists(parentName, action.text) ? Outcome::Stayed : Outcome::Absent;
  if (!Belongs(action.target, key, removal, programPath)) return Outcome::NotOurs;
  key.Close();
  return DeleteKeyTree(parent.get(), action.text, 0) ? Outcome::Removed : Outcome::Stayed;
}

void ShowStatus(const Action& action, ProgressWindow& progress) {
  char status[MAX_PATH + 16];
  if (IsPathTarget(action.target)) {
    const char* name = strrchr(action.text, '\\');
    FormatText(status, sizeof status, "Removing %s...", name != nullptr ? name + 1 : action.text);
  } else {
    CopyText(status, "Updating Registry...");
  }
  progress.Step(status);
}

Outcome Remove(const RemovalPlan& plan, const Action& action, Removal& removal,
               ProgressWindow& progress, bool& cancelled) {
  if (IsFileTarget(action.target)) return RemoveFile(action, removal, progress, cancelled);
  if (IsFolderTarget(action.target)) return RemoveFolder(action);
  return RemoveKey(action, removal, plan.programPath());
}

// Whether the plan names the path as something that stayed: then it is named on its own.
bool StayedInPlan(const RemovalPlan& plan, const char* path) {
  for (const Action& action : plan)
    if (action.outcome == Outcome::Stayed && IsPathTarget(action.target) &&
        EqualsNoCase(action.text, path))
      return true;
  return false;
}

// What a folder that stayed still holds, or the folder itself when it holds nothing (it
// stayed for another reason) or is a link, whose contents are not the installation's.
void ListFolder(const RemovalPlan& plan, const Action& folder, Leftovers& leftovers) {
  char pattern[MAX_PATH];
  bool listed = false;
  if (IsFreeOfLinks(folder.text, folder.trustedLength) &&
      FormatText(pattern, sizeof pattern, "%s\\*", folder.text)) {
    FindHandle found(pattern);
    for (bool more = found.found(); more; more = found.Next()) {
      const char* name = found.data.cFileName;
      if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
      listed = true;
      char path[Leftovers::ItemSize];
      FormatText(path, sizeof path, "%s\\%s", folder.text, name);
      if (!StayedInPlan(plan, path)) leftovers.AddPath(path);
    }
  }
  if (!listed) leftovers.AddPath(folder.text);
}

}  // namespace

bool CarryOut(RemovalPlan& plan, Removal& removal) {
  int steps = 0;
  for (const Action& action : plan) steps += action.target != Target::Ignored;
  ProgressWindow progress(!removal.silent, steps);
  bool cancelled = false;
  for (Action& action : plan) {
    if (action.target == Target::Ignored) continue;
    ShowStatus(action, progress);
    action.outcome = Remove(plan, action, removal, progress, cancelled);
    if (cancelled) break;
  }
  return !cancelled;
}

void MarkWhatIsGone(RemovalPlan& plan) {
  for (Action& action : plan) {
    if (action.outcome != Outcome::Pending || action.target == Target::Ignored) continue;
    bool gone = IsPathTarget(action.target)
                    ? GetFileAttributesA(action.text) == INVALID_FILE_ATTRIBUTES &&
                          IsMissing(GetLastError())
                    : !KeyExists(ParentKey(action.target), action.text);
    if (gone) action.outcome = Outcome::Absent;
  }
}

void CollectLeftovers(const RemovalPlan& plan, Leftovers& leftovers) {
  for (const Action& action : plan) {
    if (action.outcome != Outcome::Stayed) continue;
    if (IsFileTarget(action.target)) {
      // A file entry that named a folder stayed untouched; a folder entry may have removed
      // it since.
      if (GetFileAttributesA(action.text) != INVALID_FILE_ATTRIBUTES) leftovers.AddPath(action.text);
    } else if (IsFolderTarget(action.target)) {
      ListFolder(plan, action, leftovers);
    } else {
      char key[Leftovers::ItemSize];
      FormatText(key, sizeof key, "HKEY_LOCAL_MACHINE\\%s\\%s", ParentKey(action.target),
                 action.text);
      leftovers.AddKey(key);
    }
  }
}
