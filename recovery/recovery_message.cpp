#include "recovery/recovery_message.h"

#include "common/exit_codes.h"
#include "common/text.h"

namespace {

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
constexpr const char* NotTrustedText =
    "A record of an interrupted run of Tavlo Setup was found where other users could have "
    "changed it, so nothing was done with it. It has been kept as:\n\n%s";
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
  if (out[0] == '\0') CopyText(out, size, NothingChangedText);
}

}  // namespace

bool RecoveryMessage(const RecoveryReport& report, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  char counts[256];
  switch (report.outcome) {
    case RecoveryReport::Outcome::None:
      return false;
    case RecoveryReport::Outcome::RolledBack:
      ListCounts(report, counts, sizeof counts);
      FormatText(out, size, RolledBackText, counts);
      break;
    case RecoveryReport::Outcome::RolledForward:
      CopyText(out, size, RolledForwardText);
      break;
    case RecoveryReport::Outcome::Damaged:
      FormatText(out, size, DamagedText, report.kept);
      return true;
    case RecoveryReport::Outcome::NotTrusted:
      FormatText(out, size, NotTrustedText, report.kept);
      return true;
    case RecoveryReport::Outcome::OtherRun:
      FormatText(out, size, OtherRunText, report.kept);
      return true;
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
  return code == ExitSuccess && report.restartNeeded ? ExitRestartNeeded : code;
}
