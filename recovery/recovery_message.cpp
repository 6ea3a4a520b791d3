/*
 * Turns a RecoveryReport into the one message the user is told, and lists what a damaged journal's
 * run may have left changed. RecoveryMessage picks a text for each outcome and fills in the kept
 * or blocked path, or the counts that ListCounts writes. ExitCodeAfterRecovery folds the restart
 * flag into an exit code. ChangedItems walks the journal's records from JournalHeaderSize up to
 * end_, giving one line per change; NoteChangedItems gathers those lines into report.staying and
 * counts the ones that do not fit in moreStaying, which the Damaged message then shows.
 */
#include "recovery/recovery_message.h"

#include <cstring>

#include "common/exit_codes.h"
#include "common/text.h"

namespace {

// The %s receives the lines that ListCounts writes, or NothingChangedText.
constexpr const char* RolledBackText =
    "The last run of Tavlo Setup was interrupted before it could finish. What it had "
    "changed has been put back as it was:\n\n%s";
constexpr const char* NothingChangedText = "Nothing had been changed yet.";
constexpr const char* RolledForwardText =
    "The last run of Tavlo Setup was interrupted while it was finishing the installation. "
    "The installation has been completed.";
constexpr const char* DamagedText =
    "The last run of Tavlo Setup was interrupted, and the record of what it had changed is "
    "damaged, so nothing was undone. The record has been kept as:\n\n%s";
// StayingText and MoreStayingText are appended only after DamagedText.
constexpr const char* StayingText = "\n\nWhat that run may have changed stays as it is:\n%s";
constexpr const char* MoreStayingText = "\nand %d more";
constexpr const char* NotTrustedText =
    "A record of an interrupted run of Tavlo Setup was found where other users could have "
    "changed it, so nothing was done with it. It has been kept as:\n\n%s";
constexpr const char* NotUsersText =
    "A record of an interrupted run of Tavlo Setup for you alone was found that names places "
    "outside your own folders, so nothing was done with it. It has been kept as:\n\n%s";
constexpr const char* OtherRunText =
    "A record of an interrupted run of Tavlo Setup was found that does not belong to the last "
    "run of Setup on this computer, so nothing was done with it. It has been kept as:\n\n%s";
constexpr const char* BlockedText =
    "The last run of Tavlo Setup was interrupted before it could finish. Not all of what it "
    "had changed could be put back: this file is in use or out of reach:\n\n%s\n\nClose the "
    "program that uses it, then start Setup or the uninstaller again: the rest is put back "
    "first.";
constexpr const char* StoppedText =
    "The last run of Tavlo Setup was interrupted before it could finish. Not all of what it "
    "had changed could be put back: its record could not be read or updated.\n\nStart Setup "
    "or the uninstaller again: the rest is put back first.";
constexpr const char* RestartText = "\n\nThe rest will be done when Windows restarts.";

// One line a count, for the counts that are not zero: "12 files removed".
void ListCounts(const RecoveryReport& report, char* out, size_t size) {
  // The order of this table is the order of the lines. For example, 12 files removed and 1 key
  // restored give "12 files removed\n1 registry key restored".
  const struct {
    int count;
    const char* one;
    const char* many;
  } counts[] = {
      {report.filesRemoved, "file removed", "files removed"},
      {report.filesRestored, "earlier file restored", "earlier files restored"},
      {report.foldersRemoved, "folder removed", "folders removed"},
      {report.keysRestored, "registry key restored", "registry keys restored"},
  };
  out[0] = '\0';
  for (const auto& count : counts) {
    if (count.count == 0) continue;
    AppendText(out, size, "%s%d %s", out[0] != '\0' ? "\n" : "", count.count,
               count.count == 1 ? count.one : count.many);
  }
  // Reached only when every count is zero, as for a journal whose undo had nothing to put back.
  if (out[0] == '\0') CopyText(out, size, NothingChangedText);
}

}  // namespace

bool RecoveryMessage(const RecoveryReport& report, char* out, size_t size) {
  // With no room, not even the terminator can be written, so out is left untouched.
  if (size == 0) return false;
  out[0] = '\0';
  char counts[256];
  switch (report.outcome) {
    // No journal was found, so there is no message: out stays empty and the result is false.
    case RecoveryReport::Outcome::None:
      return false;
    case RecoveryReport::Outcome::RolledBack:
      ListCounts(report, counts, sizeof counts);
      FormatText(out, size, RolledBackText, counts);
      break;
    case RecoveryReport::Outcome::RolledForward:
      CopyText(out, size, RolledForwardText);
      break;
    // This case and the three kept-aside cases return here, so RestartText is added only after
    // RolledBack, RolledForward or Unfinished.
    case RecoveryReport::Outcome::Damaged:
      FormatText(out, size, DamagedText, report.kept);
      if (report.staying[0] != '\0') AppendText(out, size, StayingText, report.staying);
      if (report.moreStaying > 0) AppendText(out, size, MoreStayingText, report.moreStaying);
      return true;
    case RecoveryReport::Outcome::NotTrusted:
      FormatText(out, size, NotTrustedText, report.kept);
      return true;
    case RecoveryReport::Outcome::NotUsers:
      FormatText(out, size, NotUsersText, report.kept);
      return true;
    case RecoveryReport::Outcome::OtherRun:
      FormatText(out, size, OtherRunText, report.kept);
      return true;
    // An empty blocked means the undo stopped without naming a file, so the general StoppedText is
    // used.
    case RecoveryReport::Outcome::Unfinished:
      if (report.blocked[0] != '\0')
        FormatText(out, size, BlockedText, report.blocked);
      else
        CopyText(out, size, StoppedText);
      break;
  }
  if (report.restartNeeded) AppendText(out, size, "%s", RestartText);
  return true;
}

int ExitCodeAfterRecovery(const RecoveryReport& report, int code) {
  // Only a success code becomes the restart code; any failure code passes through unchanged.
  return code == ExitSuccess && report.restartNeeded ? ExitRestartNeeded : code;
}

// Whether path lies inside a folder that a record before offset before says the run created. Such
// items are not listed on their own, since the folder's line already covers "what it wrote there".
bool ChangedItems::InMadeFolder(size_t before, const char* path) const {
  JournalRecord record;
  for (size_t at = JournalHeaderSize; at < before && ReadRecord(bytes_, end_, at, record);
       at = record.next) {
    const size_t length = strlen(record.path);
    // The backslash check requires a real child. A made folder C:\A covers C:\A\x, but not C:\AB\x
    // or C:\A itself.
    if (record.change == Change::CreatedFolder && StartsWithNoCase(path, record.path) &&
        path[length] == '\\')
      return true;
  }
  return false;
}

bool ChangedItems::Next(char* out, size_t size) {
  JournalRecord record;
  while (ReadRecord(bytes_, end_, at_, record)) {
    const size_t offset = at_;
    // The cursor moves on before the switch, so both continue and return leave it at the next
    // record.
    at_ = record.next;
    bool fits = true;
    switch (record.change) {
      case Change::CreatedFolder:
        if (InMadeFolder(offset, record.path)) continue;
        fits = FormatText(out, size, "%s, a folder it made, with what it wrote there",
                          record.path);
        break;
      case Change::Written:
        if (InMadeFolder(offset, record.path)) continue;
        fits = FormatText(out, size, "%s, a file it wrote", record.path);
        break;
      case Change::KeptAside:
        fits = FormatText(out, size, "%s: the earlier file is kept as %s", record.path,
                          record.other);
        break;
      case Change::Moved:
        fits = FormatText(out, size, "%s, moved to %s", record.path, record.other);
        break;
      case Change::Key:
        fits = FormatText(out, size, "%s\\%s\\%s, a registry key it %s", rootName_,
                          record.path, record.other, record.existed ? "changed" : "made");
        break;
      case Change::RemoveOnCommit:
      case Change::Committed:
        continue;
    }
    if (fits) return true;
    // A line too long for out is not shown, only counted; NoteChangedItems adds these counts to
    // moreStaying.
    ++tooLong_;
  }
  return false;
}

void NoteChangedItems(const uint8_t* bytes, size_t end, const char* rootName,
                      RecoveryReport& report, void (*each)(const char* line)) {
  ChangedItems items(bytes, end, rootName);
  char line[3 * MaxTextSize];
  char* staying = report.staying;
  const size_t room = sizeof report.staying;
  while (items.Next(line, sizeof line)) {
    if (each != nullptr) each(line);
    const size_t used = strlen(staying);
    // Whole lines only: the count says how many more there are.
    if (report.moreStaying > 0 ||
        !FormatText(staying + used, room - used, "%s%s", used > 0 ? "\n" : "", line)) {
      // Clears whatever a failed FormatText left after the last whole line.
      staying[used] = '\0';
      ++report.moreStaying;
    }
  }
  // Lines that never fit the line buffer count as more items staying too.
  report.moreStaying += items.tooLong();
}
