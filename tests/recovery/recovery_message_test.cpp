// The one message that tells the user what became of a run that did not end.
#include "recovery/recovery_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
      {"naming places not the user's", Report(Outcome::NotUsers, 0, 0, 0, 0, false, kept),
       std::string("A record of an interrupted run of Tavlo Setup for you alone was found that "
                   "names places outside your own folders, so nothing was done with it. It has "
                   "been kept as:\n\n") + kept},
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

namespace {

// A journal's header and records, as a run writes them.
std::string JournalOf(const std::vector<std::vector<std::string>>& records) {
  uint8_t header[JournalHeaderSize];
  JournalHeader(header, JournalId());
  std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
  for (const auto& fields : records) {
    RecordWriter writer{Change(fields[0][0])};
    for (size_t i = 1; i < fields.size(); ++i) {
      if (fields[i].size() == 4 && fields[i][0] <= 1) {
        writer.AddNumber(uint32_t(fields[i][0]));
      } else {
        writer.AddText(fields[i].c_str());
      }
    }
    const uint8_t* record = writer.Finish();
    EXPECT_NE(record, nullptr);
    if (record != nullptr) bytes.append(reinterpret_cast<const char*>(record), writer.size());
  }
  return bytes;
}

std::string ChangeOf(Change change) { return std::string(1, char(change)); }
const std::string kAbsent("\0\0\0\0", 4);
const std::string kThere("\1\0\0\0", 4);

std::vector<std::string> Items(const std::string& journal, size_t end, size_t room = 600) {
  ChangedItems items(reinterpret_cast<const uint8_t*>(journal.data()), end,
                     "HKEY_CURRENT_USER");
  std::vector<std::string> lines;
  std::string line(room, '\0');
  while (items.Next(line.data(), line.size())) lines.push_back(line.c_str());
  if (items.tooLong() > 0) lines.push_back("too long: " + std::to_string(items.tooLong()));
  return lines;
}

}  // namespace

// A damaged journal is not carried out; the user learns what its whole records say the run
// may have changed: a folder it made stands for what it wrote there, an earlier file kept
// aside says where it is now, and nothing after the damage is read.
TEST(RecoveryMessage, ADamagedJournalNamesWhatStays) {
  const std::string dest = "C:\\Users\\Ann\\AppData\\Local\\Programs\\Tavlo";
  const std::string journal = JournalOf({
      {ChangeOf(Change::CreatedFolder), dest},
      {ChangeOf(Change::Written), dest + "\\Tavlo.exe"},
      {ChangeOf(Change::CreatedFolder), dest + "\\Sounds"},
      {ChangeOf(Change::Written), dest + "\\Sounds\\Horn.wav"},
      {ChangeOf(Change::KeptAside), "C:\\Users\\Ann\\Desktop\\Tavlo.lnk",
       "C:\\Users\\Ann\\Desktop\\Tav1A2B.tmp"},
      {ChangeOf(Change::Written), "C:\\Users\\Ann\\Desktop\\Tavlo.lnk"},
      {ChangeOf(Change::Moved), dest + "\\a.qlf", dest + "\\a (v2.1).qlf"},
      {ChangeOf(Change::RemoveOnCommit), "C:\\Old"},
      {ChangeOf(Change::Key), "Software\\Microsoft\\Windows\\CurrentVersion", "Uninstall",
       kAbsent},
      {ChangeOf(Change::Key), "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "Tavlo",
       kAbsent},
      // A folder whose name begins like the installation's is no folder inside it.
      {ChangeOf(Change::Written), dest + "Data\\x.dat"},
  });
  const std::vector<std::string> all = {
      dest + ", a folder it made, with what it wrote there",
      "C:\\Users\\Ann\\Desktop\\Tavlo.lnk: the earlier file is kept as "
      "C:\\Users\\Ann\\Desktop\\Tav1A2B.tmp",
      "C:\\Users\\Ann\\Desktop\\Tavlo.lnk, a file it wrote",
      dest + "\\a.qlf, moved to " + dest + "\\a (v2.1).qlf",
      "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall, a registry "
      "key it made",
      "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavlo, a "
      "registry key it made",
      dest + "Data\\x.dat, a file it wrote",
  };
  EXPECT_EQ(Items(journal, journal.size()), all);
  // Damage at the fourth record's start: the records from there on are not read.
  size_t fourth = JournalHeaderSize;
  JournalRecord record;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(ReadRecord(reinterpret_cast<const uint8_t*>(journal.data()), journal.size(),
                           fourth, record));
    fourth = record.next;
  }
  EXPECT_EQ(Items(journal, fourth), std::vector<std::string>{all[0]});
  // A line that does not fit whole is counted, never cut.
  EXPECT_EQ(Items(journal, journal.size(), 60),
            (std::vector<std::string>{all[2], "too long: 6"}));

  // In the message: the lines that fit the report whole, and how many more there are.
  RecoveryReport report;
  report.outcome = RecoveryReport::Outcome::Damaged;
  CopyText(report.kept, "C:\\K\\Journal (damaged 1).dat");
  std::vector<std::string> logged;
  static std::vector<std::string>* log = nullptr;
  log = &logged;
  NoteChangedItems(reinterpret_cast<const uint8_t*>(journal.data()), journal.size(),
                   "HKEY_CURRENT_USER", report, [](const char* line) { log->push_back(line); });
  EXPECT_EQ(logged, all) << "the log names every item";
  EXPECT_EQ(report.moreStaying, 0);
  char text[RecoveryMessageSize];
  ASSERT_TRUE(RecoveryMessage(report, text, sizeof text));
  std::string staying;
  for (const std::string& line : all) staying += "\n" + line;
  EXPECT_EQ(std::string(text),
            "The last run of Tavlo Setup was interrupted, and the record of what it had changed "
            "is damaged, so nothing was undone. The record has been kept as:\n\n"
            "C:\\K\\Journal (damaged 1).dat\n\nWhat that run may have changed stays as it is:" +
                staying);

  // Many items: as many as fit whole, then the count of the rest.
  std::vector<std::vector<std::string>> many;
  for (int i = 0; i < 40; ++i)
    many.push_back({ChangeOf(Change::Written), "C:\\Elsewhere\\file " + std::to_string(i)});
  const std::string long_journal = JournalOf(many);
  RecoveryReport full;
  full.outcome = RecoveryReport::Outcome::Damaged;
  NoteChangedItems(reinterpret_cast<const uint8_t*>(long_journal.data()), long_journal.size(),
                   "HKEY_CURRENT_USER", full, nullptr);
  const std::string shown = full.staying;
  const int lines = int(std::count(shown.begin(), shown.end(), '\n')) + 1;
  EXPECT_EQ(lines + full.moreStaying, 40);
  EXPECT_GT(full.moreStaying, 0);
  EXPECT_EQ(shown.substr(shown.rfind('\n') + 1),
            "C:\\Elsewhere\\file " + std::to_string(lines - 1) + ", a file it wrote");
  ASSERT_TRUE(RecoveryMessage(full, text, sizeof text));
  EXPECT_EQ(std::string(text).substr(std::string(text).rfind('\n')),
            "\nand " + std::to_string(full.moreStaying) + " more");
}
