// The next start after a killed run, through the real programs, where something gets in the
// way of carrying out its journal: the game running from the killed run's files, a journal
// that comes back after a later run, the journal's folders in the way, or left empty by a
// kill. The runs are killed at the system call a step makes (tests/support/kill_at_call.h).
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/exit_codes.h"
#include "common/text.h"
#include "recovery/journal_place.h"
#include "tests/flows/setup_run.h"
#include "tests/flows/starting_points.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/kill_at_call.h"
#include "tests/support/links.h"
#include "tests/support/program_run.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"
#include "tests/support/uninstall_driver.h"
#include "tests/support/wizard_driver.h"

namespace {

using flows::kDefault;
using flows::kOther;
using flows::kRoot;

const std::string kLog = kRoot + "\\setup.log";
// Where a journal's folder is hidden meanwhile, outside what the snapshots look at.
const std::string kHidden = "C:\\RecoveryFlowHidden";

std::string Maker() { return SpecialFolder(CSIDL_COMMON_APPDATA) + "\\Quindle Software"; }
std::string JournalFolder() { return Maker() + "\\Tavlo Setup"; }

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         EqualsNoCase(text.c_str() + text.size() - end.size(), end.c_str());
}

// Setup.exe with these arguments, ended at the call.
void RunKilledAt(const std::string& arguments, const CallToKillAt& call) {
  KillAtCall kill(HostPath(SETUP_EXE_PATH), arguments, call);
  ASSERT_NE(kill.WaitForStart(), 0u);
  ASSERT_TRUE(kill.WaitForKill()) << "the run ended before the call";
}

// A silent run into destination, killed as it comes to the payload's fifth file: the game
// and three more files are written.
void RunKilledMidPayload(const std::string& destination) {
  RunKilledAt("/S /D=" + destination,
              {"kernel32.dll", "GetFileAttributesA", 0, [destination](const std::string& path) {
                 return EqualsNoCase(path.c_str(), (destination + "\\Deutsch.qlf").c_str());
               }});
}

// The lines of a snapshot but those of the journal's place, which a start may leave or
// remove as it finds it.
Snapshot WithoutThePlace(const Snapshot& snapshot) {
  Snapshot lines;
  for (const std::string& line : snapshot)
    if (!StartsWithNoCase(line.c_str(), Maker().c_str())) lines.insert(line);
  return lines;
}

class RecoveryFlow : public testing::Test {
 protected:
  void SetUp() override { CleanUp(); }
  void TearDown() override { CleanUp(); }
  static void CleanUp() {
    RemoveLink(JournalFolder());
    DeleteFileA(Maker().c_str());
    DeleteTree(kHidden);
    flows::CleanUp();
  }
};

}  // namespace

// The game started from a killed run's files while the next start undoes the run: it moves
// to a fresh name beside it, and only that name waits for the restart; the start, Setup's or
// the uninstaller's, ends with 3010 once the rest of its run has done its work. A later good
// install of the game's file never loses it at the restart.
TEST_F(RecoveryFlow, TheGameRunningFromAKilledRunGoesAtTheRestartUnderAFreshName) {
  const struct {
    const char* title;
    std::string command;
    // The uninstaller's log ends with its temporary copy's line, written before the first
    // process, which carried out the journal, ends.
    bool exitLine;
  } cases[] = {
      {"Setup, silently", "\"" + HostPath(SETUP_EXE_PATH) + "\" /S /LOG=" + kLog, true},
      {"the uninstaller, silently", "\"" + kDefault + "\\Uninstall.exe\" /S /LOG=" + kLog,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    PendingRenamesKept pending;
    const size_t pendingBefore = PendingRenames().size();
    flows::Prepare(flows::Start::OtherDirectory);
    RunKilledMidPayload(kOther);
    const std::string game = kOther + "\\Tavlo.exe";
    {
      ProgramRun running(game, "", kOther);
      ASSERT_NE(driver::WaitForWindow("TavloGame", nullptr, running.id()), nullptr);

      EXPECT_EQ(uninstall::RunCommand(c.command), ExitRestartNeeded);

      const std::string log = ReadFileText(kLog);
      EXPECT_NE(log.find("The rest will be done when Windows restarts."), std::string::npos)
          << log;
      if (c.exitLine) {
        EXPECT_NE(log.find("Exit code 3010"), std::string::npos) << log;
      }
      EXPECT_FALSE(FileExists(game));
      std::vector<std::string> names = FolderNames(kOther);
      ASSERT_EQ(names.size(), 1u);
      const std::string aside = kOther + "\\" + names[0];
      EXPECT_TRUE(StartsWithNoCase(names[0].c_str(), "Tav") && EndsWith(names[0], ".tmp"))
          << aside;
      bool scheduled = false;
      const std::vector<PendingRename> renames = PendingRenames();
      ASSERT_GE(renames.size(), pendingBefore);
      for (size_t added = pendingBefore; added < renames.size(); ++added) {
        const PendingRename& rename = renames[added];
        EXPECT_FALSE(StartsWithNoCase(rename.from.c_str(), (kDefault + "\\").c_str()))
            << rename.from;
        EXPECT_FALSE(EqualsNoCase(rename.from.c_str(), game.c_str())) << rename.from;
        scheduled = scheduled || (EqualsNoCase(rename.from.c_str(), aside.c_str()) &&
                                  rename.to.empty());
      }
      EXPECT_TRUE(scheduled) << aside << " is not deleted at the restart";
      TerminateProcess(running.handle(), 0);
      running.WaitForExit();
    }
    CleanUp();
  }
}

// A killed run's journal moved away, a silent install in the meantime, the journal put back:
// it is not the last run's, so the next start keeps it aside and says so, and nothing of the
// newer installation is undone.
TEST_F(RecoveryFlow, AJournalThatComesBackAfterALaterRunIsNotCarriedOut) {
  RunKilledMidPayload(kDefault);
  ASSERT_TRUE(MoveFileA(JournalFolder().c_str(), kHidden.c_str()));
  {
    SetupRun silent("/S");
    ASSERT_EQ(silent.WaitForExit(), ExitSuccess);
  }
  // The destination was there before this run, left by the killed one whose journal was
  // away: not this run's to list, so its uninstall will leave the folder.
  UninstallEntries expected = CompleteRecord(kDefault, true);
  expected.erase(std::find(expected.begin(), expected.end(),
                           UninstallEntries::value_type{"FOLDER", kDefault}));
  EXPECT_EQ(ReadFileText(kDefault + "\\Uninstall.dat"), UninstallDat(expected));
  const Snapshot installed = WithoutThePlace(flows::TakeSystemSnapshot());
  MakeDirectories(Maker());
  ASSERT_TRUE(MoveFileA(kHidden.c_str(), JournalFolder().c_str()));

  SetupRun next;
  const std::string message = AcknowledgeMessage(next.id());
  HWND sheet = wizard::WaitForSheet(next.id());
  ASSERT_NE(sheet, nullptr) << "it said: " << message;
  const std::string kept = JournalFolder() + "\\Journal (other run 1).dat";
  EXPECT_EQ(message,
            "A record of an interrupted run of Tavlo Setup was found that does not belong to "
            "the last run of Setup on this computer, so nothing was done with it. It has been "
            "kept as:\n\n" + kept);
  EXPECT_EQ(Differences(installed, WithoutThePlace(flows::TakeSystemSnapshot())), "");
  EXPECT_TRUE(FileExists(kept));
  wizard::CancelAndExit(sheet, next.id());
  EXPECT_EQ(next.WaitForExit(), ExitUserCancelled);
}

// A file where the journal's folder must be, or a link in its place: the run stops before it
// changes anything, with a message that names the condition and the path, and nothing is
// made where the link leads.
TEST_F(RecoveryFlow, TheJournalsFolderInTheWayStopsTheRunAndSaysWhy) {
  const std::string elsewhere = kRoot + "\\Elsewhere";
  const struct {
    const char* title;
    std::string file, link;
    std::string said;
  } cases[] = {
      {"a file for the maker's folder", Maker(), "",
       "Can't create folder " + Maker() + ": a file of that name is in the way"},
      {"a file for the journal's folder", JournalFolder(), "",
       "Can't create folder " + JournalFolder() + ": a file of that name is in the way"},
      {"the journal's folder a link", "", JournalFolder(),
       "Can't use folder " + JournalFolder() + ": it is a link to another place"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    MakeDirectories(elsewhere);
    ASSERT_TRUE(WriteFileText(elsewhere + "\\Notes.txt", "the user's"));
    if (!c.file.empty()) {
      MakeDirectories(c.file.substr(0, c.file.rfind('\\')));
      ASSERT_TRUE(WriteFileText(c.file, "a file"));
    } else {
      MakeDirectories(Maker());
      if (!MakeLink(c.link, LinuxPath(elsewhere)))
        GTEST_SKIP() << "the link is made with the Unix ln through Wine's drive Z:";
    }
    SetupRun silent("/S /LOG=" + kLog);
    EXPECT_EQ(silent.WaitForExit(), ExitFailed);
    const std::string log = ReadFileText(kLog);
    EXPECT_NE(log.find(c.said), std::string::npos) << log;
    EXPECT_FALSE(DirectoryExists(kDefault));
    EXPECT_EQ(FolderNames(elsewhere), std::vector<std::string>{"Notes.txt"});
    CleanUp();
  }
}

// Killed after it made the journal's folders but before its journal, or a start killed
// while it removes them after carrying out the journal: the empty folders and the run key
// are not left for good. The next start finds them made by Setup and removes them.
TEST_F(RecoveryFlow, FoldersLeftEmptyByAKillAreRemovedByTheNextStart) {
  const CallToKillAt beforeTheJournal = {
      "kernel32.dll", "CreateFileA", 0,
      [](const std::string& path) { return EndsWith(path, "\\Tavlo Setup\\Journal.dat"); }};
  const CallToKillAt removingTheFolder = {
      "kernel32.dll", "RemoveDirectoryA", 0,
      [](const std::string& path) { return EndsWith(path, "\\Quindle Software\\Tavlo Setup"); }};
  const struct {
    const char* title;
    std::function<void()> kill;
  } cases[] = {
      {"a run killed before its journal", [&] { RunKilledAt("/S", beforeTheJournal); }},
      {"a start killed after the journal went",
       [&] {
         RunKilledMidPayload(kDefault);
         RunKilledAt("/S", removingTheFolder);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    c.kill();
    ASSERT_TRUE(DirectoryExists(JournalFolder()));
    ASSERT_FALSE(FileExists(JournalFolder() + "\\Journal.dat"));
    {
      SetupRun silent("/S");
      ASSERT_EQ(silent.WaitForExit(), ExitSuccess);
    }
    EXPECT_FALSE(DirectoryExists(Maker()));
    EXPECT_FALSE(KeyExists("Software", "Tavlo Setup"));
    CleanUp();
  }
}
