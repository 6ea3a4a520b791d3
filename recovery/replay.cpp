#include "recovery/replay.h"

#include <cstring>
#include <memory>
#include <new>

#include "common/file_error.h"
#include "common/owners.h"
#include "common/run_log.h"

namespace {

// A file of the run. Held open by another program (a virus scanner, the game started by
// hand), it goes at the next restart.
void DeleteRunFile(const char* path, RecoveryReport& report) {
  if (DeleteFileA(path)) {
    ++report.filesRemoved;
  } else if (!IsMissing(GetLastError()) &&
             MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    ++report.filesRemoved;
    report.restartNeeded = true;
  }
}

// A file kept aside goes back over whatever the run wrote in its place. Gone from aside, it
// was never moved (the run was stopped first) or has been put back already. Should the
// run's file still be there, in use, the earlier file wins at the next restart.
void PutBack(const char* path, const char* aside, RecoveryReport& report) {
  if (MoveFileExA(aside, path, MOVEFILE_REPLACE_EXISTING)) {
    ++report.filesRestored;
  } else if (!IsMissing(GetLastError()) &&
             MoveFileExA(aside, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT)) {
    ++report.filesRestored;
    report.restartNeeded = true;
  }
}

// A read-only file kept aside is deleted all the same. One the system keeps (a program still
// running from it) goes at the next restart, which the install then needs to be finished.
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
bool RestoreKey(const JournalRecord& record) {
  RegKey parent, key;
  if (!parent.Open(HKEY_LOCAL_MACHINE, record.path)) return false;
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

void Undo(const JournalRecord& record, RecoveryReport& report) {
  switch (record.change) {
    case Change::Written:
      DeleteRunFile(record.path, report);
      break;
    case Change::KeptAside:
      PutBack(record.path, record.other, report);
      break;
    case Change::Moved:
      // Never over a file: the move back needs its old name free and its new one taken.
      if (MoveFileA(record.other, record.path)) ++report.filesRestored;
      break;
    case Change::CreatedFolder:
      // Only an empty folder goes; what someone else put in it keeps it.
      if (RemoveDirectoryA(record.path)) ++report.foldersRemoved;
      break;
    case Change::Key:
      if (RestoreKey(record)) ++report.keysRestored;
      break;
    case Change::RemoveOnCommit:
    case Change::Committed:
      break;
  }
}

// Drops the records from offset on, on disk.
bool CutJournal(HANDLE file, size_t offset) {
  LARGE_INTEGER at;
  at.QuadPart = LONGLONG(offset);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file) &&
         FlushFileBuffers(file);
}

}  // namespace

bool UndoJournal(const uint8_t* bytes, const JournalScan& scan, HANDLE file,
                 RecoveryReport& report) {
  std::unique_ptr<size_t[]> offsets(new (std::nothrow) size_t[scan.records + 1]);
  if (!offsets) return false;
  size_t count = 0;
  JournalRecord record;
  for (size_t at = JournalHeaderSize; count < scan.records && ReadRecord(bytes, scan.end, at, record);
       at = record.next)
    offsets[count++] = at;
  while (count > 0) {
    if (!ReadRecord(bytes, scan.end, offsets[--count], record)) continue;
    Undo(record, report);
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
