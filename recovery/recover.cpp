#include "recovery/recover.h"

#include <windows.h>

#include "common/elevation.h"
#include "common/file_error.h"
#include "common/install_scope.h"
#include "common/owners.h"
#include "common/paths.h"
#include "common/run_log.h"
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

const char* KeptName(RecoveryReport::Outcome outcome) {
  switch (outcome) {
    case RecoveryReport::Outcome::Damaged: return "damaged";
    case RecoveryReport::Outcome::OtherRun: return "other run";
    default: return "not trusted";
  }
}

// The journal, not acted on for the outcome's reason, is kept aside under a name that says
// why; the place is released around it.
RecoveryReport KeptAside(Handle& file, const JournalPlace& place,
                         RecoveryReport::Outcome outcome, RecoveryReport& report) {
  report.outcome = outcome;
  file.Reset(nullptr);
  KeepJournal(place.path, KeptName(report.outcome), report.kept);
  ReleaseJournalPlace(place);
  return report;
}

void LogChangedItem(const char* line) { LogLine("Stays as it is: %s", line); }

// Whether a user's journal names only that user's places, each in the one form Setup writes
// and reached through no link: a journal of the user's place is the user's to write, and
// carried out it must change nothing the user could not change by hand. Its keys are the
// product's below the user's root, which the format alone allows.
bool NamesOnlyUsersPlaces(const uint8_t* bytes, const JournalScan& scan) {
  const UsersPlaces places;
  JournalRecord record;
  for (size_t at = JournalHeaderSize; ReadRecord(bytes, scan.end, at, record); at = record.next) {
    if (record.change == Change::Key || record.change == Change::Committed) continue;
    for (const char* path : {record.path, record.other}) {
      char canonical[MAX_PATH];
      if (path != nullptr &&
          (!CanonicalPathText(path, canonical, sizeof canonical) ||
           !EqualsNoCase(canonical, path) || !places.HoldWithoutLink(path)))
        return false;
    }
  }
  return true;
}

RecoveryReport Unfinished(RecoveryReport& report, const char* blocked) {
  report.outcome = RecoveryReport::Outcome::Unfinished;
  if (report.blocked[0] == '\0') CopyText(report.blocked, blocked);
  return report;
}

}  // namespace

RecoveryReport RecoverRun(const JournalPlace& place) {
  RecoveryReport report;
  if (GetFileAttributesA(place.path) == INVALID_FILE_ATTRIBUTES && IsMissing(GetLastError())) {
    ReleaseJournalPlace(place);
    return report;
  }
  // Whatever lies where a link leads is another's: neither carried out nor moved.
  if (!IsOwnFolder(place)) {
    CopyText(report.kept, place.path);
    report.outcome = RecoveryReport::Outcome::NotTrusted;
    return report;
  }
  Handle file;
  if (!OpenJournalFile(place, file)) return Unfinished(report, place.path);
  if (!IsTrustworthy(file.get(), place))
    return KeptAside(file, place, RecoveryReport::Outcome::NotTrusted, report);
  ByteBuffer bytes;
  // Far too large for a run's journal, it is damage, and kept aside: left in place, it would
  // stop every later run, which must make its journal there.
  bool tooLarge = IsTooLarge(file.get());
  if (!tooLarge && !ReadWhole(file.get(), bytes)) return Unfinished(report, place.path);
  const JournalScan scan = ScanJournal(bytes.data(), bytes.size());
  // Nothing of a damaged journal is carried out, not even its whole records before the
  // damage: what follows them cannot be read, and might be the run's commit, after which
  // undoing them would delete a finished installation whose earlier files are gone already.
  // The user learns what stays.
  if (scan.state == JournalState::Damaged)
    NoteChangedItems(bytes.data(), scan.damageAt, RegistryRootName(place.root), report,
                     LogChangedItem);
  if (tooLarge || scan.state == JournalState::Damaged || scan.state == JournalState::Foreign)
    return KeptAside(file, place, RecoveryReport::Outcome::Damaged, report);
  // One of another run than the last would undo what a later run did.
  if (scan.records > 0 && !IsLastRuns(place, scan.id))
    return KeptAside(file, place, RecoveryReport::Outcome::OtherRun, report);
  if (place.user[0] != '\0' && !NamesOnlyUsersPlaces(bytes.data(), scan))
    return KeptAside(file, place, RecoveryReport::Outcome::NotUsers, report);
  // An empty journal, or one without a whole record, is a run that had changed nothing yet.
  if (scan.committed) {
    FinishJournal(bytes.data(), scan, report);
    report.outcome = RecoveryReport::Outcome::RolledForward;
  } else if (scan.records > 0) {
    // What is not undone yet stays in the journal, for the next start.
    if (!UndoJournal(bytes.data(), scan, place.root, file.get(), report))
      return Unfinished(report, "");
    report.outcome = RecoveryReport::Outcome::RolledBack;
  }
  file.Reset(nullptr);
  RemoveJournal(place);
  return report;
}

RecoveryReport RecoverUnfinishedRun(InstallScope scope, char* message, size_t size) {
  RecoveryReport report;
  JournalPlace place;
  // The user's journal and its place are the user's to write: a process with administrator
  // rights above the user's reads, moves and carries out nothing there, and leaves it to
  // the user's next start without them.
  const bool known = ScopeJournalPlace(scope, place);
  if (known && place.user[0] != '\0' && IsElevatedAboveTheUser()) {
    if (GetFileAttributesA(place.path) != INVALID_FILE_ATTRIBUTES)
      LogLine("A record of an interrupted run for you alone is left for your next start "
              "without administrator rights: %s", place.path);
  } else if (known) {
    report = RecoverRun(place);
  }
  RecoveryMessage(report, message, size);
  return report;
}
