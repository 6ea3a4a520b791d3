// The one message that tells the user what became of a run that did not end.
#include "recovery/recovery_message.h"

#include <gtest/gtest.h>

#include <string>

#include "common/exit_codes.h"
#include "common/text.h"

namespace {

const std::string kRolledBack =
    "The last run of Tavlo Setup was interrupted before it could finish. What it had changed "
    "has been put back as it was:\n\n";
const std::string kRestart = "\n\nThe rest will be done when Windows restarts.";
const std::string kStopped =
    "The last run of Tavlo Setup was interrupted before it could finish. Not all of what it had "
    "changed could be put back: ";

RecoveryReport Report(RecoveryReport::Outcome outcome, int files = 0, int restored = 0,
                      int folders = 0, int keys = 0, bool restart = false,
                      const char* kept = "", const char* blocked = "") {
  RecoveryReport report;
  report.outcome = outcome;
  report.filesRemoved = files;
  report.filesRestored = restored;
  report.foldersRemoved = folders;
  report.keysRestored = keys;
  report.restartNeeded = restart;
  CopyText(report.kept, kept);
  CopyText(report.blocked, blocked);
  return report;
}

}  // namespace

TEST(RecoveryMessage, SaysWhatWasDoneInOneMessage) {
  using Outcome = RecoveryReport::Outcome;
  const char* kept = "C:\\ProgramData\\Quindle Software\\Tavlo Setup\\Journal (damaged 1).dat";
  const struct {
    const char* title;
    RecoveryReport report;
    std::string text;
  } cases[] = {
      {"undone", Report(Outcome::RolledBack, 12, 3, 2, 2),
       kRolledBack +
           "12 files removed\n3 earlier files restored\n2 folders removed\n"
           "2 registry keys restored"},
      {"one of each", Report(Outcome::RolledBack, 1, 1, 1, 1),
       kRolledBack +
           "1 file removed\n1 earlier file restored\n1 folder removed\n1 registry key restored"},
      {"only what happened", Report(Outcome::RolledBack, 0, 4), kRolledBack + "4 earlier files restored"},
      {"killed before its first change", Report(Outcome::RolledBack),
       kRolledBack + "Nothing had been changed yet."},
      {"a file in use", Report(Outcome::RolledBack, 5, 0, 0, 0, true),
       kRolledBack + "5 files removed" + kRestart},
      {"finished",
       Report(Outcome::RolledForward),
       "The last run of Tavlo Setup was interrupted while it was finishing the installation. "
       "The installation has been completed."},
      {"finished, a kept file in use", Report(Outcome::RolledForward, 0, 0, 0, 0, true),
       "The last run of Tavlo Setup was interrupted while it was finishing the installation. "
       "The installation has been completed." + kRestart},
      {"damaged", Report(Outcome::Damaged, 0, 0, 0, 0, false, kept),
       std::string("The last run of Tavlo Setup was interrupted, and the record of what it had "
                   "changed is damaged, so nothing was undone. The record has been kept "
                   "as:\n\n") + kept},
      {"not trusted", Report(Outcome::NotTrusted, 0, 0, 0, 0, false, kept),
       std::string("A record of an interrupted run of Tavlo Setup was found where other users "
                   "could have changed it, so nothing was done with it. It has been kept "
                   "as:\n\n") + kept},
      {"not the last run's", Report(Outcome::OtherRun, 0, 0, 0, 0, false, kept),
       std::string("A record of an interrupted run of Tavlo Setup was found that does not "
                   "belong to the last run of Setup on this computer, so nothing was done with "
                   "it. It has been kept as:\n\n") + kept},
      {"stopped at a file in use, another moved aside for the restart",
       Report(Outcome::Unfinished, 1, 0, 0, 0, true, "", "C:\\Program Files\\Tavlo\\Tavlo.exe"),
       kStopped + "this file is in use or out of reach:\n\nC:\\Program Files\\Tavlo\\Tavlo.exe"
                  "\n\nClose the program that uses it, then start Setup or the uninstaller "
                  "again: the rest is put back first." + kRestart},
      {"stopped, its record out of reach", Report(Outcome::Unfinished),
       kStopped + "its record could not be read or updated.\n\nStart Setup or the "
                  "uninstaller again: the rest is put back first."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    char text[1024];
    ASSERT_TRUE(RecoveryMessage(c.report, text, sizeof text));
    EXPECT_EQ(std::string(text), c.text);
  }
}

TEST(RecoveryMessage, SaysNothingWhenNothingWasThere) {
  char text[64] = "untouched";
  EXPECT_FALSE(RecoveryMessage(RecoveryReport(), text, sizeof text));
  EXPECT_EQ(std::string(text), "");
}

// A run that began by carrying out a journal which left work for the restart is finished
// only by the restart too; a failure or a cancel stays what it was.
TEST(RecoveryMessage, ARecoveryThatLeftWorkForTheRestartMakesASuccessNeedARestart) {
  using Outcome = RecoveryReport::Outcome;
  const struct {
    RecoveryReport report;
    int code, after;
  } cases[] = {
      {Report(Outcome::RolledBack, 1, 0, 0, 0, true), ExitSuccess, ExitRestartNeeded},
      {Report(Outcome::RolledForward, 0, 0, 0, 0, true), ExitSuccess, ExitRestartNeeded},
      {Report(Outcome::RolledBack, 1, 0, 0, 0, true), ExitRestartNeeded, ExitRestartNeeded},
      {Report(Outcome::RolledBack, 1, 0, 0, 0, true), ExitUserCancelled, ExitUserCancelled},
      {Report(Outcome::RolledBack, 1, 0, 0, 0, true), ExitFailed, ExitFailed},
      {Report(Outcome::RolledBack, 1), ExitSuccess, ExitSuccess},
      {RecoveryReport(), ExitSuccess, ExitSuccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << (c.report.restartNeeded ? ", restart" : ""));
    EXPECT_EQ(ExitCodeAfterRecovery(c.report, c.code), c.after);
  }
}
