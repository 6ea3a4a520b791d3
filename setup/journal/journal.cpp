#include "setup/journal/journal.h"

#include "common/install_scope.h"
#include "common/run_log.h"
#include "common/text.h"
#include "recovery/replay.h"
#include "setup/journal/saved_key.h"

namespace {

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFile(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Each file the run wrote, on the disk: the commit lets go of the earlier files, and after a
// power cut that follows it the new ones must be there whole. A file the run moved on since
// is passed over, as is one that cannot be opened for it (the run's own handles wrote it and
// closed without error); one the disk will not take fails the commit.
bool FlushWrittenFiles(const ByteBuffer& bytes) {
  JournalScan scan = ScanJournal(bytes.data(), bytes.size());
  JournalRecord record;
  for (size_t at = JournalHeaderSize; ReadRecord(bytes.data(), scan.end, at, record);
       at = record.next) {
    if (record.change != Change::Written) continue;
    Handle file(CreateFileA(record.path, GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid() && !FlushFileBuffers(file.get())) return false;
  }
  return true;
}

// Each key the run wrote, on the disk, for the same reason: the system writes the registry
// lazily, and after a power cut that follows the commit the product's registration must be
// there, since nothing would put it back any more.
bool FlushWrittenKeys(const ByteBuffer& bytes, HKEY root) {
  JournalScan scan = ScanJournal(bytes.data(), bytes.size());
  JournalRecord record;
  for (size_t at = JournalHeaderSize; ReadRecord(bytes.data(), scan.end, at, record);
       at = record.next)
    if (record.change == Change::Key && !FlushRecordedKey(root, record)) return false;
  return true;
}

}  // namespace

Journal::Journal() : nameNumber_(GetTickCount()) {
  uint8_t header[JournalHeaderSize];
  JournalHeader(header, JournalId());
  bytes_.Append(header, sizeof header);
}

Journal::~Journal() = default;

bool Journal::Begin(const JournalPlace& place) {
  place_ = place;
  uint8_t header[JournalHeaderSize];
  JournalHeader(header, place.id);
  ByteBuffer bytes;
  DWORD written = 0;
  if (bytes_.size() < JournalHeaderSize || !bytes.Append(header, sizeof header) ||
      !bytes.Append(bytes_.data() + JournalHeaderSize, bytes_.size() - JournalHeaderSize) ||
      !CreateJournalFile(place.path, file_, place.user)) {
    // The reason told is the file's, not the clean-up's.
    DWORD error = GetLastError();
    ReleaseJournalPlace(place);
    SetLastError(error);
    return false;
  }
  if (WriteFile(file_.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
      written == bytes.size() && FlushFileBuffers(file_.get())) {
    bytes_ = std::move(bytes);
    return true;
  }
  Close();
  return false;
}

bool Journal::Append(RecordWriter& record) {
  const uint8_t* bytes = record.Finish();
  if (failed_ || bytes == nullptr) return false;
  const size_t before = bytes_.size();
  if (!bytes_.Append(bytes, record.size())) return false;
  if (!file_.valid()) return true;
  DWORD written = 0;
  if (WriteFile(file_.get(), bytes, DWORD(record.size()), &written, nullptr) &&
      written == record.size() && FlushFileBuffers(file_.get()))
    return true;
  // The change must not be made, and no later one either: the file may end in part of this
  // record, which is fine at its end but would be damage before another.
  bytes_.Cut(before);
  failed_ = true;
  return false;
}

bool Journal::AppendPath(Change change, const char* path, const char* other) {
  RecordWriter record(change);
  record.AddText(path);
  if (other != nullptr) record.AddText(other);
  return Append(record);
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
  if (!AppendPath(Change::Written, path)) return false;
  LogLine("File written: %s", path);
  return true;
}

bool Journal::KeepAside(const char* path) {
  char aside[MAX_PATH];
  // Noted before the move: undone, a move that never happened leaves nothing to put back.
  if (!IsFile(path) || !FreeNameBeside(path, aside) ||
      !AppendPath(Change::KeptAside, path, aside) || !MoveFileExA(path, aside, 0))
    return false;
  LogLine("File kept aside: %s as %s", path, aside);
  return true;
}

bool Journal::Move(const char* from, const char* to) {
  if (!IsFile(from) || Exists(to) || !AppendPath(Change::Moved, from, to) ||
      !MoveFileA(from, to))
    return false;
  LogLine("File moved: %s to %s", from, to);
  return true;
}

bool Journal::CreateFolder(const char* path, bool (*make)(const char* path)) {
  if (!AppendPath(Change::CreatedFolder, path) || !make(path)) return false;
  LogLine("Folder created: %s", path);
  return true;
}

void Journal::RemoveFolderOnCommit(const char* path) { AppendPath(Change::RemoveOnCommit, path); }

bool Journal::WillWriteKey(const char* parent, const char* name) {
  RecordWriter record(Change::Key);
  record.AddText(parent);
  record.AddText(name);
  if (!SaveKeyState(place_.root, parent, name, record) || !Append(record)) return false;
  LogLine("Key written: %s\\%s\\%s", RegistryRootName(place_.root), parent, name);
  return true;
}

bool Journal::FreeNameBeside(const char* path, char (&out)[MAX_PATH]) {
  // Within a run the numbers go on counting, so that no name noted once is given again.
  return ::FreeNameBeside(path, nameNumber_, out);
}

bool Journal::Wrote(const char* path) const {
  JournalScan scan = ScanJournal(bytes_.data(), bytes_.size());
  JournalRecord record;
  for (size_t at = JournalHeaderSize; ReadRecord(bytes_.data(), scan.end, at, record);
       at = record.next)
    if (record.change == Change::Written && EqualsNoCase(record.path, path)) return true;
  return false;
}

void Journal::Rollback() {
  LogLine("Rolling back: everything this run changed is put back as it was");
  JournalScan scan = ScanJournal(bytes_.data(), bytes_.size());
  RecoveryReport report;
  // Out of memory, a file of the run that can neither go nor move, or the journal on disk
  // that could not be cut: what is not undone yet stays there for the next start.
  if (!UndoJournal(bytes_.data(), scan, place_.root, file_.valid() ? file_.get() : nullptr,
                   report)) {
    LogLine("Rollback stopped: the rest is undone when Setup or the uninstaller starts next");
    return;
  }
  Close();
  LogLine("Rollback done");
}

bool Journal::Commit() {
  RecordWriter committed(Change::Committed);
  if (!FlushWrittenFiles(bytes_) || !FlushWrittenKeys(bytes_, place_.root) ||
      !Append(committed))
    return false;
  JournalScan scan = ScanJournal(bytes_.data(), bytes_.size());
  RecoveryReport report;
  FinishJournal(bytes_.data(), scan, report);
  restartNeeded_ = report.restartNeeded;
  Close();
  return true;
}

void Journal::Close() {
  if (file_.valid()) {
    file_.Reset(nullptr);
    RemoveJournal(place_);
  }
  bytes_.Cut(JournalHeaderSize);
  failed_ = false;
}
