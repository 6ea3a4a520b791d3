#include "setup/journal/journal.h"

#include <windows.h>

#include <cstdlib>

#include "common/file_error.h"
#include "common/run_log.h"
#include "record/record_file.h"
#include "setup/journal/saved_key.h"
#include "xml/rxml.h"

namespace {

// A path copied for an entry. Out of memory here the program ends, as it does wherever an
// allocation may not fail: a run that could not be undone must not go on.
std::unique_ptr<char[]> Copy(const char* text) {
  std::unique_ptr<char[]> copy = DupString(text);
  if (text != nullptr && copy == nullptr) std::abort();
  return copy;
}

// Moves the file at path to a new name of its own folder. False when there is no file there
// or it cannot be moved; aside then holds nothing, and GetLastError tells why.
bool MoveAside(const char* path, char (&aside)[MAX_PATH]) {
  // The empty file made for the name is replaced by the move.
  if (!NewFileBeside(path, aside)) return false;
  if (MoveFileExA(path, aside, MOVEFILE_REPLACE_EXISTING)) return true;
  DWORD error = GetLastError();
  DeleteFileA(aside);
  SetLastError(error);
  return false;
}

// A file may have been read-only; it is deleted all the same. One the system keeps (a
// program still running from it) goes at the next restart. False when it has to wait for
// that restart.
bool DeleteKeptFile(const char* path) {
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileA(path) || IsMissing(GetLastError())) return true;
  if (!MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    LogLine("Could not delete %s, nor have it deleted at the next restart", path);
    return true;
  }
  LogLine("Deleted at the next restart: %s", path);
  return false;
}

}  // namespace

enum class Journal::Change {
  Written,         // path: a file this run writes
  KeptAside,       // path: a file moved aside to other
  Moved,           // path: a file this run moved to other
  CreatedFolder,   // path: a folder this run created
  RemoveOnCommit,  // path: a folder to remove once the run is finished
  Key,             // key: a registry key as it was before this run wrote it
};

struct Journal::Entry : Node<Entry> {
  Change change = Change::Written;
  std::unique_ptr<char[]> path;
  std::unique_ptr<char[]> other;
  std::unique_ptr<SavedKey> key;
};

Journal::Journal() = default;
Journal::~Journal() = default;

Journal::Entry& Journal::Add(Change change, const char* path, const char* other) {
  Entry* entry = new Entry;
  entry->change = change;
  entry->path = Copy(path);
  entry->other = Copy(other);
  entries_.Insert(entry, entries_.Last());
  return *entry;
}

bool Journal::WillWrite(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      // What the system answers when a folder is opened as a file.
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    if (!KeepAside(path)) return false;
  }
  Add(Change::Written, path);
  LogLine("File written: %s", path);
  return true;
}

bool Journal::KeepAside(const char* path) {
  char aside[MAX_PATH];
  if (!MoveAside(path, aside)) return false;
  Add(Change::KeptAside, path, aside);
  LogLine("File kept aside: %s as %s", path, aside);
  return true;
}

void Journal::Moved(const char* from, const char* to) {
  Add(Change::Moved, from, to);
  LogLine("File moved: %s to %s", from, to);
}

void Journal::CreatedFolder(const char* path) {
  Add(Change::CreatedFolder, path);
  LogLine("Folder created: %s", path);
}

void Journal::RemoveFolderOnCommit(const char* path) { Add(Change::RemoveOnCommit, path); }

bool Journal::WillWriteKey(const char* parent, const char* name) {
  std::unique_ptr<SavedKey> key(new SavedKey);
  if (!key->Take(parent, name)) return false;
  Add(Change::Key, nullptr).key = std::move(key);
  LogLine("Key written: HKEY_LOCAL_MACHINE\\%s\\%s", parent, name);
  return true;
}

void Journal::Rollback() {
  LogLine("Rolling back: everything this run changed is put back as it was");
  for (Entry* entry = entries_.Last(); entry != nullptr; entry = List<Entry>::Prev(entry)) {
    const char* path = entry->path.get();
    switch (entry->change) {
      case Change::Written:
        // Held open by another program (a virus scanner, the game started by hand), the file
        // goes at the next restart.
        if (!DeleteFileA(path) && !IsMissing(GetLastError()))
          MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        break;
      case Change::KeptAside:
        // What this run wrote in its place is gone by now (undone newest first); should it
        // still be there, the earlier file wins, at the next restart if it must wait for
        // the run's file to go.
        if (!MoveFileExA(entry->other.get(), path, MOVEFILE_REPLACE_EXISTING))
          MoveFileExA(entry->other.get(), path,
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT);
        break;
      case Change::Moved:
        MoveFileA(entry->other.get(), path);
        break;
      case Change::Key:
        entry->key->Restore();
        break;
      case Change::CreatedFolder:
      case Change::RemoveOnCommit:
        break;
    }
  }
  // Folders last, once every file of the run is gone from them; a folder is noted when it is
  // made, which can be after the file that needed it was noted. Newest first is deepest
  // first.
  for (Entry* entry = entries_.Last(); entry != nullptr; entry = List<Entry>::Prev(entry))
    if (entry->change == Change::CreatedFolder) RemoveDirectoryA(entry->path.get());
  entries_.Clear();
  LogLine("Rollback done");
}

bool Journal::Commit() {
  bool done = true;
  for (Entry* entry = entries_.First(); entry != nullptr; entry = List<Entry>::Next(entry))
    if (entry->change == Change::KeptAside) done = DeleteKeptFile(entry->other.get()) && done;
  for (Entry* entry = entries_.First(); entry != nullptr; entry = List<Entry>::Next(entry))
    if (entry->change == Change::RemoveOnCommit) RemoveDirectoryA(entry->path.get());
  entries_.Clear();
  return done;
}
