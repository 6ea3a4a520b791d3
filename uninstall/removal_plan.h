// What the uninstaller removes and in which order, decided from the record and a few
// folders alone: no <windows.h>, so every rule is tested natively. The record is trusted
// only as far as these rules go: it names what Setup made, but a record can be damaged,
// edited, merged over versions, or written by another program, and the uninstaller must
// never remove anything else.
#pragma once

#include <cstddef>
#include <memory>

class Rxml;

// The longest path the program hands to the system: MAX_PATH less the terminator. A
// longer entry is passed over rather than cut, since a cut path names another file.
constexpr size_t MaxPathLength = 259;

// What an action removes, in the order the removal takes them: the files, the folders
// deepest first, the registry keys, then the uninstaller and its record, which stay until
// everything else is done so that an uninstall cut short can always be run again, and last
// the folders that held them. Ignored entries are never acted on.
enum class Target {
  File,
  Folder,
  AppKey,     // a sub-key of App Paths
  UninstKey,  // a sub-key of Uninstall
  ClassKey,   // a sub-key of Software\Classes
  Program,    // the uninstaller's own file in the installation directory
  Record,     // Uninstall.dat itself
  RecordFolder,  // the installation directory or a folder above it that Setup made
  Ignored,
};

enum class Outcome {
  Pending,  // not reached, or reached and still there
  Removed,
  Absent,   // already gone
  Stayed,   // could not be removed, or was not touched (a link, a folder named as a file)
  NotOurs,  // a key that another installation has taken over
};

inline bool IsFileTarget(Target target) {
  return target == Target::File || target == Target::Program || target == Target::Record;
}
inline bool IsFolderTarget(Target target) {
  return target == Target::Folder || target == Target::RecordFolder;
}
// A file or a folder, as opposed to a registry key (or nothing).
inline bool IsPathTarget(Target target) { return IsFileTarget(target) || IsFolderTarget(target); }

struct Action {
  Target target;
  const char* text;  // the path or key name; points into the record (or the plan)
  Rxml* entry;       // the record's element; null for a record file it does not list
  // Paths: the leading part, a folder of the installation, that is not checked for links;
  // the system checks every folder after it, and the item itself.
  size_t trustedLength;
  int depth;  // paths: the number of backslashes, for the deepest-first order
  Outcome outcome;
};

// Where an installation may have put things. The lists end with a null pointer; empty
// texts in them (a folder the system could not name) are passed over.
struct Places {
  const char* installDir;  // the folder that holds the record; no trailing backslash
  const char* programName;  // the uninstaller's file name in it
  // Folders whose contents an installation names too: the Programs and desktop folders,
  // the user's and everyone's. Only what lies below them counts, never the folder itself.
  const char* const* shellFolders;
  // Folders of the system: neither they nor a folder above one is ever removed.
  const char* const* systemFolders;
};

class RemovalPlan {
 public:
  // One action for each entry with a removal tag, in removal order, and one for the record
  // file when it does not list itself. False when the installation directory is not a
  // clean full path or memory ran out; the plan is then empty.
  bool Build(Rxml& record, const Places& places);

  Action* begin() const { return actions_.get(); }
  Action* end() const { return actions_.get() + count_; }
  // The uninstaller's own file in the installation directory.
  const char* programPath() const { return programPath_; }

  // Takes out of the record every entry whose thing is gone or that the plan ignores,
  // keeping the rest, and every other element, in order: the record then lists exactly
  // what is still there. The actions of the entries taken out lose their entry and text.
  void Trim();

 private:
  Target Classify(const char* tag, const char* text, size_t& trustedLength) const;
  Target ClassifyFile(const char* path, size_t& trustedLength) const;
  Target ClassifyFolder(const char* path, size_t& trustedLength) const;
  bool BelowShellFolder(const char* path, size_t& trustedLength) const;
  void Order(const Action* unsorted, int count);

  Places places_ = {};
  std::unique_ptr<Action[]> actions_;
  int count_ = 0;
  char recordPath_[MaxPathLength + 1] = "";
  char programPath_[MaxPathLength + 1] = "";
};

// A full path the system takes as written: "X:\..." or "\\server\share\...", no empty, "."
// or ".." component, no component ending in a dot or a space, none of the characters
// <>:"/|?* nor a control character, at most MaxPathLength characters. "X:" alone counts.
bool IsCleanPath(const char* path);

// True when path lies below folder (the folder itself excluded), letters in any case.
bool IsBelow(const char* path, const char* folder);

// A registry value that starts a program or names a file (a command line, an icon
// location): true when what it names lies below folder, quoted or not.
bool NamesPathBelow(const char* value, const char* folder);
// True when the value names exactly the program at path, quoted or not, with or without
// arguments after it.
bool NamesProgram(const char* value, const char* path);
