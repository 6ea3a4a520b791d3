// Runs of the real Setup.exe ended the way Task Manager or a lost battery ends them, at fixed
// points reached by what the program does, never by timing: at the first file, in the
// middle of the payload and during the shortcuts (each while the question of a Cancel holds
// the install still), during the registry steps and during the commit (a breakpoint on the
// system call that the step makes: see tests/support/kill_at_call.h). The next start undoes
// the run, or finishes it when it had begun to commit, says so, and a normal install from
// there gives what it always gave. And the journal a killed run leaves, cut short, damaged,
// or carried out by a start that is killed in turn.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/exit_codes.h"
#include "recovery/journal_format.h"
#include "uninstall/ids.h"
#include "tests/flows/setup_run.h"
#include "tests/flows/starting_points.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/kill_at_call.h"
#include "tests/support/program_run.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"
#include "tests/support/uninstall_driver.h"
#include "tests/support/wizard_driver.h"

namespace {

using flows::ChoicesFor;
using flows::Start;
using flows::TakeSystemSnapshot;

const std::string kRolledBack =
    "The last run of Tavlo Setup was interrupted before it could finish. What it had changed "
    "has been put back as it was:\n\n";
const std::string kRolledForward =
    "The last run of Tavlo Setup was interrupted while it was finishing the installation. The "
    "installation has been completed.";

enum class KillAt { FirstFile, MidPayload, Registry, Shortcuts, Commit };

std::string KillName(KillAt at) {
  switch (at) {
    case KillAt::FirstFile: return "AtTheFirstFile";
    case KillAt::MidPayload: return "MidPayload";
    case KillAt::Registry: return "DuringTheRegistrySteps";
    case KillAt::Shortcuts: return "DuringTheShortcuts";
    case KillAt::Commit: return "DuringTheCommit";
  }
  return "";
}

// The phases that ask before a Cancel: the status that the question is opened at.
const char* CancelStatus(KillAt at) {
  switch (at) {
    // Any file: the driver reads the status only when the install serves its queue, and a
    // small first file can be done before it looks.
    case KillAt::FirstFile: return "Copying ";
    case KillAt::MidPayload: return "Copying Sounds\\";
    case KillAt::Shortcuts: return "Creating icons";
    default: return nullptr;
  }
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The phases without a question: the call the step makes. The App Paths key is created once
// the Uninstall entry is written whole and the key's earlier state is in the journal. After
// the commit is noted, the run deletes what it kept aside (none on a first install), then its
// journal.
CallToKillAt CallFor(KillAt at) {
  if (at == KillAt::Registry)
    return {"advapi32.dll", "RegCreateKeyExA", 1,
            [](const std::string& key) { return key == "Tavlo.exe"; }};
  return {"kernel32.dll", "DeleteFileA", 0, [](const std::string& path) {
            return EndsWith(path, "\\Journal.dat") ||
                   (path.find("\\Tav") == path.rfind('\\') && EndsWith(path, ".tmp"));
          }};
}

// Setup.exe from the starting point to Finish, ended at the point.
void RunKilledAt(Start start, KillAt at) {
  if (const char* status = CancelStatus(at)) {
    SetupRun setup;
    HWND sheet = wizard::WaitForSheet(setup.id());
    ASSERT_NE(sheet, nullptr) << "Setup " << setup.Fate();
    HWND question = nullptr;
    std::thread user([&] { question = driver::OpenCancelQuestionWhenStatus(status, setup.id()); });
    wizard::WalkToFinish(sheet, setup.id(), ChoicesFor(start));
    user.join();
    ASSERT_NE(question, nullptr);
    setup.KillRun();
    EXPECT_EQ(setup.WaitForExit(), 1);
  } else {
    KillAtCall kill(HostPath(SETUP_EXE_PATH), "", CallFor(at));
    const DWORD id = kill.WaitForStart();
    HWND sheet = wizard::WaitForSheet(id);
    ASSERT_NE(sheet, nullptr) << "Setup shows " << driver::WindowsOf(id);
    wizard::WalkToFinish(sheet, id, ChoicesFor(start));
    ASSERT_TRUE(kill.WaitForKill()) << "the run ended before the call";
    EXPECT_EQ(kill.exitCode(), 1);
  }
}

// Starts Setup.exe again after a kill: the message it shows about the run before, read and
// closed; then, while its wizard shows, check looks at the machine, and the wizard is
// cancelled.
std::string StartAgainAndCancel(const std::function<void()>& check) {
  SetupRun next;
  const std::string message = AcknowledgeMessage(next.id());
  HWND sheet = wizard::WaitForSheet(next.id());
  EXPECT_NE(sheet, nullptr) << "the next start " << next.Fate() << "; it said: " << message;
  if (sheet == nullptr) return message;
  check();
  wizard::CancelAndExit(sheet, next.id());
  EXPECT_EQ(next.WaitForExit(), ExitUserCancelled);
  return message;
}

// Link files hold their target's times, which every install renews.
Snapshot WithoutLinks(const Snapshot& snapshot) {
  Snapshot lines;
  for (const std::string& line : snapshot)
    if (line.find(".lnk,") == std::string::npos) lines.insert(line);
  return lines;
}

// The journal of the killed run.
std::string JournalPath() {
  return SpecialFolder(CSIDL_COMMON_APPDATA) + "\\Quindle Software\\Tavlo Setup\\Journal.dat";
}

class KilledRunFlow : public testing::TestWithParam<std::tuple<Start, KillAt>> {
 protected:
  void SetUp() override { flows::CleanUp(); }
  void TearDown() override { flows::CleanUp(); }
};

std::string TestName(const testing::TestParamInfo<std::tuple<Start, KillAt>>& info) {
  return flows::StartName(std::get<0>(info.param)) + "_" + KillName(std::get<1>(info.param));
}

}  // namespace

TEST_P(KilledRunFlow, TheNextStartUndoesOrFinishesItThenAnInstallGivesWhatItAlwaysGave) {
  const auto [start, at] = GetParam();
  flows::Prepare(start);
  const Snapshot before = TakeSystemSnapshot();
  RunKilledAt(start, at);
  ASSERT_TRUE(FileExists(JournalPath()));

  SetupRun next;
  const std::string message = AcknowledgeMessage(next.id());
  HWND sheet = wizard::WaitForSheet(next.id());
  ASSERT_NE(sheet, nullptr) << "the next start " << next.Fate() << "; it said: " << message;
  // Carried out before the wizard shows.
  const Snapshot carriedOut = TakeSystemSnapshot();
  if (at == KillAt::Commit) {
    EXPECT_EQ(message, kRolledForward);
    flows::ExpectFinishedInstall(start);
  } else {
    EXPECT_EQ(message.rfind(kRolledBack, 0), 0u) << message;
    EXPECT_EQ(Differences(before, carriedOut), "");
  }
  // Finished, the earlier installation is this one, where the wizard proposes to install.
  wizard::Choices choices = at == KillAt::Commit ? wizard::Choices() : ChoicesFor(start);
  choices.readmeAndGame = false;
  wizard::WalkToFinish(sheet, next.id(), choices);
  ASSERT_EQ(next.WaitForExit(), ExitSuccess);
  flows::ExpectFinishedInstall(start);
  if (at == KillAt::Commit) {
    EXPECT_EQ(Differences(WithoutLinks(carriedOut), WithoutLinks(TakeSystemSnapshot())), "")
        << "the finished run was not whole";
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryStartAndPoint, KilledRunFlow,
    testing::Combine(testing::Values(Start::Fresh, Start::Reinstall, Start::Upgrade,
                                     Start::OtherDirectory),
                     testing::Values(KillAt::FirstFile, KillAt::MidPayload, KillAt::Registry,
                                     KillAt::Shortcuts, KillAt::Commit)),
    TestName);

class KilledRunJournal : public testing::Test {
 protected:
  void SetUp() override { flows::CleanUp(); }
  void TearDown() override { flows::CleanUp(); }
};

// Undoing is killed in turn, after it has put 2.1's old Tavlo.dat back (which the run had
// replaced by its own and noted as written): the start after goes on where it stopped and
// does not delete that file as the run's.
TEST_F(KilledRunJournal, AStartKilledWhileUndoingIsFollowedByOneThatGoesOn) {
  flows::Prepare(Start::Upgrade);
  const Snapshot before = TakeSystemSnapshot();
  RunKilledAt(Start::Upgrade, KillAt::MidPayload);
  {
    // The last file undoing puts back, BOING.WAV, kept aside before Tavlo.dat.
    KillAtCall kill(HostPath(SETUP_EXE_PATH), "",
                    {"kernel32.dll", "MoveFileExA", 1, [](const std::string& to) {
                       return EndsWith(to, "\\BOING.WAV");
                     }});
    ASSERT_NE(kill.WaitForStart(), 0u);
    ASSERT_TRUE(kill.WaitForKill()) << "undoing did not reach BOING.WAV";
  }
  EXPECT_EQ(ReadFileText(flows::kUpgrade + "\\Tavlo.dat"), "2.1 Tavlo.dat");

  EXPECT_EQ(StartAgainAndCancel([&] { EXPECT_EQ(Differences(before, TakeSystemSnapshot()), ""); }),
            kRolledBack + "1 earlier file restored");
}

// A kill, or a power cut, that ends the journal inside its last record: the change that
// record announced had not begun, so there is nothing of it to undo (the file it names is
// not there); the rest is undone all the same.
TEST_F(KilledRunJournal, AJournalCutInsideItsLastRecordIsUndoneWithoutIt) {
  flows::Prepare(Start::Fresh);
  const Snapshot before = TakeSystemSnapshot();
  RunKilledAt(Start::Fresh, KillAt::MidPayload);
  std::string journal = ReadFileText(JournalPath());
  JournalScan scan = ScanJournal(reinterpret_cast<const uint8_t*>(journal.data()), journal.size());
  ASSERT_EQ(scan.state, JournalState::Readable);
  ASSERT_FALSE(scan.cutShort);
  // The last record: a file of the payload that the run had opened.
  size_t last = JournalHeaderSize;
  JournalRecord record;
  for (size_t at = JournalHeaderSize;
       ReadRecord(reinterpret_cast<const uint8_t*>(journal.data()), scan.end, at, record);
       at = record.next)
    last = at;
  ASSERT_EQ(record.change, Change::Written);
  ASSERT_TRUE(DeleteFileA(record.path)) << record.path;
  ASSERT_TRUE(WriteFileText(JournalPath(), journal.substr(0, last + 7)));

  const std::string message =
      StartAgainAndCancel([&] { EXPECT_EQ(Differences(before, TakeSystemSnapshot()), ""); });
  EXPECT_EQ(message.rfind(kRolledBack, 0), 0u) << message;
}

// Damage before the last record: what follows it cannot be relied on. Nothing is done, the
// journal is kept as it is under a name the message gives, the message names what the
// records before the damage say stays, and Setup goes on.
TEST_F(KilledRunJournal, ADamagedJournalIsKeptAndNotActedOn) {
  flows::Prepare(Start::Fresh);
  RunKilledAt(Start::Fresh, KillAt::MidPayload);
  std::string journal = ReadFileText(JournalPath());
  // A byte of the third record: the run's folder and its first file are whole before it.
  const auto* bytes = reinterpret_cast<const uint8_t*>(journal.data());
  JournalRecord record;
  size_t third = JournalHeaderSize;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(ReadRecord(bytes, journal.size(), third, record));
    third = record.next;
  }
  journal[third + 30] ^= 0x10;
  ASSERT_TRUE(WriteFileText(JournalPath(), journal));
  const Snapshot killed = FileSnapshot({flows::kDefault});

  const std::string kept = SpecialFolder(CSIDL_COMMON_APPDATA) +
                           "\\Quindle Software\\Tavlo Setup\\Journal (damaged 1).dat";
  EXPECT_EQ(StartAgainAndCancel([&] {
              EXPECT_EQ(Differences(killed, FileSnapshot({flows::kDefault})), "");
              EXPECT_EQ(ReadFileText(kept), journal);
              EXPECT_FALSE(FileExists(JournalPath()));
            }),
            "The last run of Tavlo Setup was interrupted, and the record of what it had changed "
            "is damaged, so nothing was undone. The record has been kept as:\n\n" + kept +
                "\n\nWhat that run may have changed stays as it is:\n" + flows::kDefault +
                ", a folder it made, with what it wrote there");
}

// The uninstaller, started after the kill (the earlier installation's, which the run had not
// reached yet), carries the journal out before it reads its record: it says what it put back,
// then asks its question about an installation that is whole again.
TEST_F(KilledRunJournal, TheUninstallerCarriesItOutFirst) {
  flows::Prepare(Start::Reinstall);
  const Snapshot before = TakeSystemSnapshot();
  RunKilledAt(Start::Reinstall, KillAt::MidPayload);
  ProgramRun uninstaller(flows::kDefault + "\\Uninstall.exe", "", flows::kDefault);
  HWND message = driver::WaitForDialog(uninstall::Caption, IDOK, uninstaller.id());
  ASSERT_NE(message, nullptr) << "the uninstaller " << uninstaller.Fate();
  const std::string text = driver::ControlText(message, IDC_UNINSTALL_TEXT);
  EXPECT_EQ(text.rfind(kRolledBack, 0), 0u) << text;
  driver::Press(message, IDOK);
  HWND question = driver::WaitForDialog(uninstall::Caption, IDNO, uninstaller.id());
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(Differences(before, TakeSystemSnapshot()), "");
  driver::Press(question, IDNO);
  uninstaller.WaitForExit();
}

// Started with /COPY by anyone, not by an uninstall that handed it the run's claim, the
// uninstaller is no temporary copy: it carries the journal out first too, and only then
// removes the installation that /D= names, whole again, in place.
TEST_F(KilledRunJournal, AnUninstallerStartedAsACopyByAnyoneCarriesItOutFirst) {
  flows::Prepare(Start::Reinstall);
  RunKilledAt(Start::Reinstall, KillAt::MidPayload);
  ASSERT_TRUE(FileExists(JournalPath()));
  const std::string runner = "C:\\KilledRunCopy\\Uninstall.exe", log = "C:\\KilledRunCopy\\u.log";
  MakeDirectories("C:\\KilledRunCopy");
  ASSERT_TRUE(CopyFileA(HostPath(UNINSTALL_EXE_PATH).c_str(), runner.c_str(), FALSE));
  ProgramRun copy(runner, "/S /COPY /LOG=" + log + " /D=" + flows::kDefault, "C:\\KilledRunCopy");
  EXPECT_EQ(copy.WaitForExit(), ExitSuccess);
  EXPECT_FALSE(FileExists(JournalPath()));
  const std::string text = ReadFileText(log);
  std::string rolledBack = kRolledBack;
  for (char& c : rolledBack)
    if (c == '\n') c = ' ';  // one line in the log
  const size_t undone = text.find("\r\n" + rolledBack);
  EXPECT_NE(undone, std::string::npos) << text;
  EXPECT_LT(undone, text.find("\r\nRemoved: " + flows::kDefault + "\\Tavlo.exe\r\n")) << text;
  EXPECT_FALSE(FileExists(flows::kDefault + "\\Uninstall.dat"));
  EXPECT_TRUE(FileExists(runner)) << "a start like any other keeps its own file";
  DeleteTree("C:\\KilledRunCopy");
}

// Without a person, the next start says nothing on the screen: what it put back is in the
// log, and the install goes on as asked.
TEST_F(KilledRunJournal, ASilentStartSaysItInTheLog) {
  flows::Prepare(Start::Fresh);
  RunKilledAt(Start::Fresh, KillAt::MidPayload);
  const std::string log = flows::kRoot + "\\setup.log";
  SetupRun silent("/S /LOG=" + log);
  ASSERT_EQ(silent.WaitForExit(), ExitSuccess);
  const std::string text = ReadFileText(log);
  std::string rolledBack = kRolledBack;
  for (char& c : rolledBack)
    if (c == '\n') c = ' ';  // one line in the log
  EXPECT_NE(text.find("\r\n" + rolledBack), std::string::npos) << text;
  flows::ExpectFinishedInstall(Start::Fresh);
}
