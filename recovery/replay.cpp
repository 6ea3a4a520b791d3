#include "recovery/replay.h"

#include <cstring>
#include <memory>
#include <new>

#include "common/file_error.h"
#include "common/owners.h"
#include "common/run_log.h"
#include "common/text.h"

namespace {

// A read-only file kept aside is deleted all the same. One the system keeps (a program still
// running from it) goes at the next restart, which the install then needs to be finished.
// Only names of the run's own making (TavXXXX.tmp) are ever left to the restart: the
// restart deletes whatever has the name by then, and a later install may have written a
// file of the product there.
void DeleteKeptFile(const char* path, RecoveryReport& report) {
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileA(path) || IsMissing(GetLastError())) return;
  if (!MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    LogLine("Could not delete %s, nor have it deleted at the next restart", path);
    return;
  }
  LogLine("Deleted at the next restart: %s", path);
  report.restartNeeded = true;
}

// The file where undoing stopped: in use or out of reach, it stops the undoing, since
// nothing older may be undone before it.
bool Blocked(const char* path, RecoveryReport& report) {
  LogLine("In use or out of reach, not put back yet: %s", path);
  CopyText(report.blocked, path);
  return false;
}

// Whether anything is at path. A name that cannot be (a shortcut in a group of a name no
// folder can have) has nothing there, as a file that is gone.
bool IsThere(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// A file of the run. Held open by another program (the game started by hand), it moves to
// a free name beside it, which goes at the next restart, so that its own name is free at
// once. False when it is there and can neither go nor move.
bool DeleteRunFile(const char* path, RecoveryReport& report) {
  if (DeleteFileA(path)) {
    ++report.filesRemoved;
    return true;
  }
  if (!IsThere(path)) return true;
  char aside[MAX_PATH];
  unsigned number = GetTickCount();
  if (!FreeNameBeside(path, number, aside) || !MoveFileExA(path, aside, 0))
    return Blocked(path, report);
  ++report.filesRemoved;
  DeleteKeptFile(aside, report);
  return true;
}

// A file kept aside goes back to its name, which undoing the run's file there has freed.
// Gone from aside, it was never moved (the run was stopped first) or has been put back
// already. Held where it is, it is named by the name it goes back to, which its user knows.
bool PutBack(const char* path, const char* aside, RecoveryReport& report) {
  if (MoveFileExA(aside, path, MOVEFILE_REPLACE_EXISTING)) {
    ++report.filesRestored;
    return true;
  }
  return !IsThere(aside) || Blocked(path, report);
}

// A file the run renamed gets its name back, never over a file: the move back needs its old
// name free and its new one taken; otherwise there is nothing to do.
bool MoveBack(const char* path, const char* moved, RecoveryReport& report) {
  if (MoveFileA(moved, path)) {
    ++report.filesRestored;
    return true;
  }
  return !IsThere(moved) || IsThere(path) || Blocked(path, report);
}

void DeleteEveryValue(HKEY key) {
  DWORD count = 0, longestName = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                       &longestName, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return;
  std::unique_ptr<wchar_t[]> name(new (std::nothrow) wchar_t[longestName + 1]);
  if (!name) return;
  for (;;) {
    DWORD length = longestName + 1;
    if (RegEnumValueW(key, 0, name.get(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS ||
        RegDeleteValueW(key, name.get()) != ERROR_SUCCESS)
      return;
  }
}

// The key as the record saw it before the run: deleted when it was not there (and holds no
// sub-key), otherwise given back exactly its values, names and texts in UTF-16 as the
// registry keeps them.
bool RestoreKey(HKEY root, const JournalRecord& record) {
  RegKey parent, key;
  if (!parent.Open(root, record.path)) return false;
  if (!record.existed) {
    LONG deleted = RegDeleteKeyA(parent.get(), record.other);
    return deleted == ERROR_SUCCESS;
  }
  if (!key.Create(parent.get(), record.other)) return false;
  DeleteEveryValue(key.get());
  KeyValues values(record);
  KeyValue value;
  while (values.Next(value)) {
    // Copied out of the journal's bytes, where a name need not be aligned for wchar_t.
    std::unique_ptr<wchar_t[]> name(new (std::nothrow) wchar_t[value.nameSize / 2]);
    if (!name) continue;
    memcpy(name.get(), value.name, value.nameSize);
    RegSetValueExW(key.get(), name.get(), 0, value.type, value.data, value.dataSize);
  }
  return true;
}

// False when undoing must stop at this record (report.blocked says which file).
bool Undo(HKEY root, const JournalRecord& record, RecoveryReport& report) {
  switch (record.change) {
    case Change::Written:
      return DeleteRunFile(record.path, report);
    case Change::KeptAside:
      return PutBack(record.path, record.other, report);
    case Change::Moved:
      return MoveBack(record.path, record.other, report);
    case Change::CreatedFolder:
      // Only an empty folder goes; what someone else put in it keeps it.
      if (RemoveDirectoryA(record.path)) ++report.foldersRemoved;
      return true;
    case Change::Key:
      if (RestoreKey(root, record)) ++report.keysRestored;
      // On the disk before the record is cut from the journal: the system writes the
      // registry lazily, and a restore lost with the power would never be done again.
      return FlushRecordedKey(root, record);
    case Change::RemoveOnCommit:
    case Change::Committed:
      return true;
  }
  return true;
}

// Drops the records from offset on, on disk.
bool CutJournal(HANDLE file, size_t offset) {
  LARGE_INTEGER at;
  at.QuadPart = LONGLONG(offset);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file) &&
         FlushFileBuffers(file);
}

}  // namespace

bool UndoJournal(const uint8_t* bytes, const JournalScan& scan, HKEY root, HANDLE file,
                 RecoveryReport& report) {
  std::unique_ptr<size_t[]> offsets(new (std::nothrow) size_t[scan.records + 1]);
  if (!offsets) return false;
  size_t count = 0;
  JournalRecord record;
  for (size_t at = JournalHeaderSize;
       count < scan.records && ReadRecord(bytes, scan.end, at, record); at = record.next)
    offsets[count++] = at;
  while (count > 0) {
    if (!ReadRecord(bytes, scan.end, offsets[--count], record)) continue;
    if (!Undo(root, record, report)) return false;
    // Not cut, the record would be undone again at the next start, after an older one
    // undone now: a file put back would be deleted as the run's. Undone again first, it
    // does no harm; so the rest waits for then.
    if (file != nullptr && !CutJournal(file, record.offset)) return false;
  }
  return true;
}

void FinishJournal(const uint8_t* bytes, const JournalScan& scan, RecoveryReport& report) {
  JournalRecord record;
  // Files first: a folder to remove may hold one of them.
  for (size_t at = JournalHeaderSize; ReadRecord(bytes, scan.end, at, record); at = record.next)
    if (record.change == Change::KeptAside) DeleteKeptFile(record.other, report);
  for (size_t at = JournalHeaderSize; ReadRecord(bytes, scan.end, at, record); at = record.next)
    if (record.change == Change::RemoveOnCommit) RemoveDirectoryA(record.path);
}

bool FreeNameBeside(const char* path, unsigned& number, char (&out)[MAX_PATH]) {
  char folder[MAX_PATH];
  if (!CopyText(folder, path) || !CutAtLastBackslash(folder) || folder[0] == '\0') return false;
  // The numbers of the system's temporary names, never 0 (which would make a file).
  for (unsigned attempt = 0; attempt < 0xFFFF; ++attempt) {
    number = number % 0xFFFF + 1;
    if (GetTempFileNameA(folder, "Tav", number, out) == 0) return false;
    if (GetFileAttributesA(out) == INVALID_FILE_ATTRIBUTES && IsMissing(GetLastError()))
      return true;
  }
  return false;
}

bool FlushRecordedKey(HKEY root, const JournalRecord& record) {
  RegKey parent, key;
  if (!parent.Open(root, record.path, KEY_READ)) return true;
  if (key.Open(parent.get(), record.other, KEY_READ)) return key.Flush();
  return parent.Flush();
}
