#include "uninstall/removal_plan.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/paths.h"
#include "common/text.h"
#include "record/record.h"
#include "xml/rxml.h"

namespace {

// Registry names allow up to 255 characters; a backslash would reach into another key.
constexpr size_t MaxKeyNameLength = 255;

bool IsControl(char c) { return static_cast<unsigned char>(c) < 32; }

bool IsAsciiLetter(char c) { return AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z'; }

// The components from p to the end: each non-empty, not ending in "." or " " (which also
// rules out "." and ".."), with no character the file system refuses.
bool CleanComponents(const char* p) {
  for (;;) {
    const char* start = p;
    for (; *p != '\0' && *p != '\\'; ++p)
      if (IsControl(*p) || strchr("<>:\"/|?*", *p) != nullptr) return false;
    if (p == start || p[-1] == '.' || p[-1] == ' ') return false;
    if (*p == '\0') return true;
    ++p;
  }
}

// "X:", or "\\server\share": a folder nothing may remove.
bool IsDriveRoot(const char* path) {
  if (path[0] != '\\') return path[2] == '\0';
  const char* share = strchr(path + 2, '\\');
  return share != nullptr && strchr(share + 1, '\\') == nullptr;
}

bool IsKeyName(const char* text) {
  size_t length = strlen(text);
  if (length == 0 || length > MaxKeyNameLength) return false;
  for (const char* p = text; *p != '\0'; ++p)
    if (IsControl(*p) || *p == '\\') return false;
  return true;
}

int Depth(const char* path) {
  int depth = 0;
  for (; *path != '\0'; ++path) depth += *path == '\\';
  return depth;
}

// Entries of one family name the same kind of thing: a file can be listed once however
// the plan classes it, and so can a folder or a key.
int Family(Target target) {
  if (IsFileTarget(target)) return 0;
  if (IsFolderTarget(target)) return 1;
  return 2 + static_cast<int>(target);
}

// Orders texts like EqualsNoCase compares them: ASCII letters in any case are equal.
int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char left = static_cast<unsigned char>(AsciiUpper(*a));
    unsigned char right = static_cast<unsigned char>(AsciiUpper(*b));
    if (left != right || left == '\0') return left - right;
  }
}

// Passes over every action that names, in any letter case, what an earlier one of its
// family names. Sorted, equal texts stand together, the earliest first.
bool IgnoreDuplicates(Action* actions, int count) {
  std::unique_ptr<int[]> order(new (std::nothrow) int[count]);
  if (!order) return false;
  for (int i = 0; i < count; ++i) order[i] = i;
  auto family = [actions](int i) {
    return actions[i].target == Target::Ignored ? -1 : Family(actions[i].target);
  };
  std::sort(order.get(), order.get() + count, [&](int a, int b) {
    if (family(a) != family(b)) return family(a) < family(b);
    if (family(a) < 0) return a < b;
    int texts = CompareNoCase(actions[a].text, actions[b].text);
    return texts != 0 ? texts < 0 : a < b;
  });
  for (int i = 1; i < count; ++i) {
    int earlier = order[i - 1], later = order[i];
    if (family(later) >= 0 && family(earlier) == family(later) &&
        EqualsNoCase(actions[earlier].text, actions[later].text))
      actions[later].target = Target::Ignored;  // the earlier one keeps its family here
  }
  return true;
}

// A shortcut's file name: something before ".lnk", in any letter case.
bool IsShortcutName(const char* path) {
  size_t length = strlen(path);
  return length > 4 && path[length - 5] != '\\' && EqualsNoCase(path + length - 4, ".lnk");
}

const char* const kRemovalTags[] = {TagFile, TagFolder, TagAppKey, TagUninstKey, TagClassKey};

bool IsRemovalTag(const char* tag) {
  for (const char* removal : kRemovalTags)
    if (EqualsNoCase(tag, removal)) return true;
  return false;
}

// The canonical form with what the system adds where it can, else of the text alone (the
// system gives none for a path that names a device, which the plan refuses as such).
bool FormCanonical(CanonicalForm canonical, const char* path, char* out, size_t size) {
  return (canonical != nullptr && canonical(path, out, size)) ||
         CanonicalPathText(path, out, size);
}

}  // namespace

bool IsCleanPath(const char* path) {
  if (strlen(path) > MaxPathLength) return false;
  if (IsAsciiLetter(path[0]) && path[1] == ':')
    return path[2] == '\0' || (path[2] == '\\' && CleanComponents(path + 3));
  // A share needs its server and its name.
  return path[0] == '\\' && path[1] == '\\' && CleanComponents(path + 2) &&
         strchr(path + 2, '\\') != nullptr;
}

void CanonicalValue(const char* value, CanonicalForm canonical, char* out, size_t size) {
  bool quoted = *value == '"';
  const char* path = value + quoted;
  // Unquoted, the path ends where a switch begins ("C:\Tavlo\Uninstall.exe /S").
  const char* end = quoted ? strchr(path, '"') : strstr(path, " /");
  if (!quoted && end == nullptr) end = path + strlen(path);
  char given[MaxPathLength + 1];
  char formed[MaxPathLength + 1];
  if (end == nullptr || size_t(end - path) > MaxPathLength) {
    CopyText(out, size, value);
    return;
  }
  CopyTextPrefix(given, path, size_t(end - path));
  if (!FormCanonical(canonical, given, formed, sizeof formed) ||
      !FormatText(out, size, "%s%s%s", quoted ? "\"" : "", formed, end))
    CopyText(out, size, value);
}

bool NamesPathBelow(const char* value, const char* folder) {
  if (*value == '"') ++value;
  return IsBelow(value, folder);
}

bool NamesProgram(const char* value, const char* path) {
  bool quoted = *value == '"';
  if (quoted) ++value;
  if (!StartsWithNoCase(value, path)) return false;
  char after = value[strlen(path)];
  return quoted ? after == '"' : (after == '\0' || after == ' ');
}

bool RemovalPlan::Build(Rxml& record, const Places& places) {
  actions_.reset();
  paths_.reset();
  count_ = 0;
  places_ = places;
  if (!IsCleanPath(places.installDir) ||
      !FormatText(recordPath_, sizeof recordPath_, "%s\\%s", places.installDir, RecordFileName) ||
      !FormatText(programPath_, sizeof programPath_, "%s\\%s", places.installDir,
                  places.programName))
    return false;
  int entries = 1;  // room for the record file when it does not list itself
  for (Rxml* entry = record.children.First(); entry; entry = List<Rxml>::Next(entry)) ++entries;
  std::unique_ptr<Action[]> unsorted(new (std::nothrow) Action[entries]);
  actions_.reset(new (std::nothrow) Action[entries]);
  paths_.reset(new (std::nothrow) char[size_t(entries) * PathSize]);
  if (!unsorted || !actions_ || !paths_) {
    actions_.reset();
    return false;
  }
  int count = 0;
  for (Rxml* entry = record.children.First(); entry; entry = List<Rxml>::Next(entry)) {
    if (!IsRemovalTag(entry->name)) continue;
    Action& action = unsorted[count];
    action = {Target::Ignored, CanonicalText(entry->name, entry->GetText(), count), entry,
              InstallationAnchor, 0, Outcome::Pending};
    action.target = Classify(entry->name, action.text, action.anchor);
    if (action.text != nullptr) action.depth = Depth(action.text);
    ++count;
  }
  if (!IgnoreDuplicates(unsorted.get(), count)) {
    actions_.reset();
    return false;
  }
  bool listsRecord = false;
  for (int i = 0; i < count; ++i) listsRecord = listsRecord || unsorted[i].target == Target::Record;
  if (!listsRecord)
    unsorted[count++] = {Target::Record, recordPath_, nullptr, InstallationAnchor,
                         Depth(recordPath_), Outcome::Pending};
  Order(unsorted.get(), count);
  return true;
}

// A file's or folder's path in the canonical form, kept in the plan; the text as it is for
// other entries and for a path that has no such form (a relative one, one too long).
const char* RemovalPlan::CanonicalText(const char* tag, const char* text, int index) {
  if (text == nullptr || !(EqualsNoCase(tag, TagFile) || EqualsNoCase(tag, TagFolder)))
    return text;
  char* out = paths_.get() + size_t(index) * PathSize;
  return FormCanonical(places_.canonical, text, out, PathSize) ? out : text;
}

Target RemovalPlan::Classify(const char* tag, const char* text, int& anchor) const {
  if (text == nullptr) return Target::Ignored;
  bool file = EqualsNoCase(tag, TagFile);
  if (file || EqualsNoCase(tag, TagFolder)) {
    if (!IsCleanPath(text) || IsSystemPlace(text)) return Target::Ignored;
    // The system would open the device, wherever the folder: never deleted, and since it
    // is always there, always left over.
    if (NamesDevice(text)) return Target::Refused;
    return file ? ClassifyFile(text, anchor) : ClassifyFolder(text, anchor);
  }
  if (!IsKeyName(text)) return Target::Ignored;
  if (EqualsNoCase(tag, TagAppKey)) return Target::AppKey;
  if (EqualsNoCase(tag, TagUninstKey)) return Target::UninstKey;
  return Target::ClassKey;
}

// A drive, a folder of the system or one above it: never the installation's, whatever an
// entry says. A record lists the Programs folder when Setup put the shortcuts straight
// into it.
bool RemovalPlan::IsSystemPlace(const char* path) const {
  if (IsDriveRoot(path)) return true;
  for (const char* const* system = places_.systemFolders; *system != nullptr; ++system)
    if (EqualsNoCase(path, *system) || IsBelow(*system, path)) return true;
  return false;
}

Target RemovalPlan::ClassifyFile(const char* path, int& anchor) const {
  // The directory, or a folder above it: its folder entry removes it when Setup made it.
  if (EqualsNoCase(path, places_.installDir) || IsBelow(places_.installDir, path))
    return Target::Ignored;
  if (IsBelow(path, places_.installDir)) {
    anchor = InstallationAnchor;
    if (EqualsNoCase(path, recordPath_)) return Target::Record;
    if (EqualsNoCase(path, programPath_)) return Target::Program;
    return Target::File;
  }
  // In the Programs and desktop folders Setup makes only shortcuts: another file there is
  // the user's, whatever a record says.
  return IsShortcutName(path) && BelowShellFolder(path, anchor) ? Target::File
                                                               : Target::Refused;
}

bool RemovalPlan::BelowShellFolder(const char* path, int& anchor) const {
  for (int i = 0; places_.shellFolders[i] != nullptr; ++i) {
    if (!IsBelow(path, places_.shellFolders[i])) continue;
    anchor = InstallationAnchor + 1 + i;
    return true;
  }
  return false;
}

Target RemovalPlan::ClassifyFolder(const char* path, int& anchor) const {
  anchor = InstallationAnchor;
  // Setup records the folders it made for the destination: the directory and the missing
  // folders above it.
  if (EqualsNoCase(path, places_.installDir) || IsBelow(places_.installDir, path))
    return Target::RecordFolder;
  if (IsBelow(path, places_.installDir)) return Target::Folder;
  return BelowShellFolder(path, anchor) ? Target::Folder : Target::Refused;
}

void RemovalPlan::Order(const Action* unsorted, int count) {
  constexpr int MaxDepth = static_cast<int>(MaxPathLength);
  for (int t = 0; t <= static_cast<int>(Target::Ignored); ++t) {
    Target target = static_cast<Target>(t);
    if (!IsFolderTarget(target)) {
      for (int i = 0; i < count; ++i)
        if (unsorted[i].target == target) actions_[count_++] = unsorted[i];
      continue;
    }
    // Deepest first, whatever order the record lists them in (a merged record need not
    // list a folder before what it holds); at one depth, the last recorded first.
    for (int depth = MaxDepth; depth >= 0; --depth)
      for (int i = count - 1; i >= 0; --i)
        if (unsorted[i].target == target && unsorted[i].depth == depth)
          actions_[count_++] = unsorted[i];
  }
}

void RemovalPlan::Trim() {
  for (Action& action : *this) {
    bool gone = action.target == Target::Ignored || action.outcome == Outcome::Removed ||
                action.outcome == Outcome::AtRestart || action.outcome == Outcome::Absent ||
                action.outcome == Outcome::NotOurs;
    if (!gone || action.entry == nullptr) continue;
    delete action.entry;  // takes itself out of the record
    action.entry = nullptr;
    action.text = nullptr;
  }
}
