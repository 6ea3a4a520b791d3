// What the uninstaller removes and in which order, decided from the record and a few
// folders alone: no <windows.h>, so every rule is tested natively. The record is trusted
// only as far as these rules go: it names what Setup made, but a record can be damaged,
// edited, merged over versions, or written by another program, and the uninstaller must
// never remove anything else. Paths are compared in their canonical form (common/paths.h),
// whatever form a run wrote them in.
#pragma once

#include <cstddef>
#include <memory>

class Rxml;

// The longest path the program hands to the system: MAX_PATH less the terminator. A
// longer entry is passed over rather than cut, since a cut path names another file.
constexpr size_t MaxPathLength = 259;

// What an action removes, in the order the removal takes them: the files, the folders
// deepest first, the registry keys but the Uninstall key, and the entries it refuses. Then
// the uninstall itself: the Uninstall key first, which the system's list of programs shows
// until then, then the uninstaller and its record, and the folders that held them. They go
// only when nothing else the record names stayed, so that an uninstall that leaves
// anything can always be run again; and in this order, so that an uninstall ended at any
// point (killed, the machine off) never leaves an entry in the list of programs whose
// uninstaller or record is gone. Ignored entries are never acted on.
enum class Target {
  File,
  Folder,
  AppKey,     // a sub-key of App Paths
  ClassKey,   // a sub-key of Software\Classes
  // A path no installation may remove: outside the installation directory and the
  // Programs and desktop folders, another file than a shortcut in those, or a device name
  // (NUL). Never touched; what is there stays in the record and is named as left over.
  Refused,
  UninstKey,  // a sub-key of Uninstall
  Program,    // the uninstaller's own file in the installation directory
  Record,     // Uninstall.dat itself
  RecordFolder,  // the installation directory or a folder above it that Setup made
  // Names nothing that could be there (no text, a relative path, a name the system
  // refuses) or what an earlier entry names already.
  Ignored,
};

enum class Outcome {
  Pending,    // not reached, or reached and still there
  Removed,
  AtRestart,  // the system deletes it at the next restart, when nothing runs from it
  Absent,     // already gone
  Stayed,     // could not be removed, or was not touched (a link)
  NotEmpty,   // a folder that stayed because something is still in it
  NotOurs,    // a key or shortcut that now belongs to another installation
  Refused,    // an entry no installation may remove (outside it, a device): never touched
};

inline bool IsFileTarget(Target target) {
  return target == Target::File || target == Target::Program || target == Target::Record;
}
inline bool IsFolderTarget(Target target) {
  return target == Target::Folder || target == Target::RecordFolder;
}
// A file or a folder, as opposed to a registry key (or nothing).
inline bool IsPathTarget(Target target) {
  return IsFileTarget(target) || IsFolderTarget(target) || target == Target::Refused;
}
// What lets an uninstall run again: removed only after everything else is gone.
inline bool IsUninstallItself(Target target) {
  return target == Target::Program || target == Target::Record ||
         target == Target::RecordFolder || target == Target::UninstKey;
}

// The folder an item must lie in, links resolved, when it is removed.
constexpr int InstallationAnchor = 0;  // the installation directory; shell folder i is i + 1

struct Action {
  Target target;
  const char* text;  // the canonical path or the key name; points into the plan or the record
  Rxml* entry;       // the record's element; null for a record file it does not list
  // Files and folders: the folder the item lies in, InstallationAnchor or a shell folder
  // (a record folder is the installation directory or lies above it).
  int anchor;
  int depth;  // paths: the number of backslashes, for the deepest-first order
  Outcome outcome;
};

// The canonical form of a path with what the file system adds (common/system_paths.h),
// into out[size]; false when there is none. Null: the canonical text form alone.
using CanonicalForm = bool (*)(const char* path, char* out, size_t size);

// Where an installation may have put things. The lists end with a null pointer; empty
// texts in them (a folder the system could not name) are passed over. Every path in the
// canonical form.
struct Places {
  const char* installDir;  // the folder that holds the record
  const char* programName;  // the uninstaller's file name in it
  // Folders whose contents an installation names too: the Programs and desktop folders,
  // the user's and everyone's. Only what lies below them counts, never the folder itself.
  const char* const* shellFolders;
  // Folders of the system: neither they nor a folder above one is ever removed.
  const char* const* systemFolders;
  CanonicalForm canonical;  // how the record's paths are brought into the canonical form
};

class RemovalPlan {
 public:
  // One action for each entry with a removal tag, in removal order, and one for the record
  // file when it does not list itself. False when the installation directory is not a
  // clean full path or memory ran out; the plan is then empty.
  bool Build(Rxml& record, const Places& places);

  Action* begin() const { return actions_.get(); }
  Action* end() const { return actions_.get() + count_; }
  const Places& places() const { return places_; }
  // The uninstaller's own file in the installation directory.
  const char* programPath() const { return programPath_; }

  // Takes out of the record every entry whose thing is gone or that the plan ignores,
  // keeping the rest, and every other element, in order: the record then lists exactly
  // what is still there. The actions of the entries taken out lose their entry and text.
  void Trim();

 private:
  static constexpr size_t PathSize = MaxPathLength + 1;

  const char* CanonicalText(const char* tag, const char* text, int index);
  Target Classify(const char* tag, const char* text, int& anchor) const;
  bool IsSystemPlace(const char* path) const;
  Target ClassifyFile(const char* path, int& anchor) const;
  Target ClassifyFolder(const char* path, int& anchor) const;
  bool BelowShellFolder(const char* path, int& anchor) const;
  void Order(const Action* unsorted, int count);

  Places places_ = {};
  std::unique_ptr<Action[]> actions_;
  int count_ = 0;
  // The canonical forms of the record's paths, PathSize bytes for each entry.
  std::unique_ptr<char[]> paths_;
  char recordPath_[PathSize] = "";
  char programPath_[PathSize] = "";
};

// A full path the system takes as written: "X:\..." or "\\server\share\...", no empty, "."
// or ".." component, no component ending in a dot or a space, none of the characters
// <>:"/|?* nor a control character, at most MaxPathLength characters. "X:" alone counts.
bool IsCleanPath(const char* path);

// A registry value that starts a program or names a file (a command line, an icon
// location), with the path it begins with, quoted or not, in its canonical form: the form
// in which NamesPathBelow and NamesProgram compare it. The value as it is when that path
// has no canonical form or the result does not fit out[size].
void CanonicalValue(const char* value, CanonicalForm canonical, char* out, size_t size);

// A registry value in that form: true when what it names lies below folder.
bool NamesPathBelow(const char* value, const char* folder);
// True when the value names exactly the program at path, quoted or not, with or without
// arguments after it.
bool NamesProgram(const char* value, const char* path);
