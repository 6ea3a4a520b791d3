#include "recovery/recover.h"

#include <windows.h>

#include "common/owners.h"
#include "common/text.h"
#include "recovery/journal_format.h"
#include "recovery/journal_place.h"
#include "recovery/replay.h"

namespace {

// Far above any journal of a run (a record per file of the catalogue, a few keys); a larger
// file is not read.
constexpr DWORD MaxJournalSize = 16u << 20;

bool IsTooLarge(HANDLE file) {
  LARGE_INTEGER size;
  return GetFileSizeEx(file, &size) && size.QuadPart > MaxJournalSize;
}

bool ReadWhole(HANDLE file, ByteBuffer& bytes) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart > MaxJournalSize) return false;
  uint8_t piece[4096];
  DWORD read = 0;
  while (ReadFile(file, piece, sizeof piece, &read, nullptr) && read > 0)
    if (!bytes.Append(piece, read)) return false;
  return bytes.size() == size_t(size.QuadPart);
}

// Moves the journal that is not acted on to a free name beside it, so that the next run can
// keep its own; where it stays, when it cannot move, is said all the same.
void KeepJournal(const char* path, const char* why, char (&kept)[sizeof RecoveryReport::kept]) {
  CopyText(kept, path);
  char folder[MAX_PATH], name[MAX_PATH];
  if (!CopyText(folder, path) || !CutAtLastBackslash(folder)) return;
  for (int number = 1; number <= 99; ++number) {
    if (!FormatText(name, sizeof name, "%s\\Journal (%s %d).dat", folder, why, number)) return;
    if (MoveFileA(path, name)) {
      CopyText(kept, name);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return;
  }
}

}  // namespace

RecoveryReport RecoverRun(const char* path) {
  RecoveryReport report;
  Handle file;
  if (!OpenJournalFile(path, file)) return report;
  if (!IsTrustworthy(file.get(), path)) {
    file.Reset(nullptr);
    KeepJournal(path, "not trusted", report.kept);
    report.outcome = RecoveryReport::Outcome::NotTrusted;
    return report;
  }
  ByteBuffer bytes;
  // Far too large for a run's journal, it is damage, and kept aside: left in place, it would
  // stop every later run, which must make its journal there.
  bool tooLarge = IsTooLarge(file.get());
  if (!tooLarge && !ReadWhole(file.get(), bytes)) return report;  // out of reach for now
  const JournalScan scan = ScanJournal(bytes.data(), bytes.size());
  if (tooLarge || scan.state == JournalState::Damaged || scan.state == JournalState::Foreign) {
    file.Reset(nullptr);
    KeepJournal(path, "damaged", report.kept);
    report.outcome = RecoveryReport::Outcome::Damaged;
    return report;
  }
  // An empty journal, or one without a whole record, is a run that had changed nothing yet.
  if (scan.committed) {
    FinishJournal(bytes.data(), scan, report);
    report.outcome = RecoveryReport::Outcome::RolledForward;
  } else if (scan.records > 0) {
    if (!UndoJournal(bytes.data(), scan, file.get(), report)) return report;
    report.outcome = RecoveryReport::Outcome::RolledBack;
  }
  file.Reset(nullptr);
  RemoveJournal(path, scan.flags);
  return report;
}

bool RecoverUnfinishedRun(char* message, size_t size) {
  char path[MAX_PATH];
  if (!JournalPath(path) || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return false;
  return RecoveryMessage(RecoverRun(path), message, size);
}
