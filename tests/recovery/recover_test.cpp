// A journal found at a start, carried out against real files and keys of the Wine prefix:
// undone, finished, or, when it cannot be trusted to say what happened, left alone.
#include "recovery/recover.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "recovery/journal_format.h"
#include "recovery/journal_place.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/import_hook.h"
#include "tests/support/links.h"
#include "tests/support/program_run.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"

namespace {

const std::string kRoot = "C:\\RecoverTest";
const std::string kFolder = kRoot + "\\Quindle Software\\Tavlo Setup";
const std::string kJournal = kFolder + "\\Journal.dat";
const std::string kDest = kRoot + "\\Tavlo";
constexpr const char* kRunKey = "Software\\TavloRecoverTest";

using Bytes = std::string;

Bytes Record(Change change, const std::string& path = "", const std::string& other = "") {
  RecordWriter writer(change);
  if (!path.empty()) writer.AddText(path.c_str());
  if (!other.empty()) writer.AddText(other.c_str());
  const uint8_t* bytes = writer.Finish();
  return bytes != nullptr ? Bytes(reinterpret_cast<const char*>(bytes), writer.size()) : Bytes();
}

Bytes Finished(RecordWriter& writer) {
  const uint8_t* bytes = writer.Finish();
  return bytes != nullptr ? Bytes(reinterpret_cast<const char*>(bytes), writer.size()) : Bytes();
}

class RecoverTest : public testing::Test {
 protected:
  void SetUp() override {
    Clean();
    MakeDirectories(kDest);
    MakePlace();
  }
  void TearDown() override { Clean(); }
  static void Clean() {
    DeleteTree(kRoot);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRunKey);
  }
  // The place as a run makes it, with its id in the run key.
  void MakePlace() {
    ASSERT_TRUE(JournalPlaceIn(kRoot.c_str(), HKEY_LOCAL_MACHINE, kRunKey, place_));
    const char* where = nullptr;
    ASSERT_EQ(MakeJournalPlace(place_, where), PlaceFault::None);
  }
  // The header of the run whose place it is.
  Bytes Header() const { return HeaderOf(place_.id); }
  static Bytes HeaderOf(const JournalId& id) {
    uint8_t header[JournalHeaderSize];
    JournalHeader(header, id);
    return Bytes(reinterpret_cast<char*>(header), sizeof header);
  }
  // The journal file as Setup makes it: administrators only, where the volume keeps that.
  void WriteJournal(const Bytes& bytes) {
    Handle file;
    ASSERT_TRUE(CreateJournalFile(kJournal.c_str(), file));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr));
  }
  RecoveryReport Recover() const { return RecoverRun(place_); }
  // Neither key of the product, then its Uninstall key alone, empty: as a run found it.
  static void StartWithAnEmptyUninstallKey() {
    DeleteKey(AppPathsKey, ProductExeName);
    DeleteKey(UninstallKey, ProductName);
    RegKey uninstall, product;
    ASSERT_TRUE(uninstall.Create(HKEY_LOCAL_MACHINE, UninstallKey));
    ASSERT_TRUE(product.Create(uninstall.get(), ProductName));
  }

  JournalPlace place_;
};

}  // namespace

// What a run killed in the middle of an upgrade left: a folder and files of its own, an
// earlier file kept aside with another written in its place, a language file renamed. All
// of it is put back; a record cut by the kill is passed over, and the journal goes with the
// folder it was in.
TEST_F(RecoverTest, AJournalLeftByAKilledRunIsUndone) {
  ASSERT_TRUE(WriteFileText(kDest + "\\Tav0001.tmp", "the earlier game"));
  ASSERT_TRUE(WriteFileText(kDest + "\\Tavlo.exe", "this run's game"));
  ASSERT_TRUE(WriteFileText(kDest + "\\Lang (v2.1).qlf", "renamed"));
  MakeDirectories(kDest + "\\Cardsets");
  ASSERT_TRUE(WriteFileText(kDest + "\\Cardsets\\Ornate.png", "cut short"));
  ASSERT_TRUE(WriteFileText(kDest + "\\Readme.txt", "the user's, never written by the run"));
  const Bytes cut = Record(Change::Written, kDest + "\\Readme.txt");
  WriteJournal(Header() + Record(Change::Moved, kDest + "\\Lang.qlf", kDest + "\\Lang (v2.1).qlf") +
               Record(Change::KeptAside, kDest + "\\Tavlo.exe", kDest + "\\Tav0001.tmp") +
               Record(Change::Written, kDest + "\\Tavlo.exe") +
               Record(Change::CreatedFolder, kDest + "\\Cardsets") +
               Record(Change::Written, kDest + "\\Cardsets\\Ornate.png") +
               cut.substr(0, cut.size() - 3));

  RecoveryReport report = Recover();

  EXPECT_EQ(report.outcome, RecoveryReport::Outcome::RolledBack);
  EXPECT_EQ(FolderNames(kDest), (std::vector<std::string>{"Lang.qlf", "Readme.txt", "Tavlo.exe"}));
  EXPECT_EQ(ReadFileText(kDest + "\\Tavlo.exe"), "the earlier game");
  EXPECT_EQ(report.filesRemoved, 2);
  EXPECT_EQ(report.filesRestored, 2);
  EXPECT_EQ(report.foldersRemoved, 1);
  EXPECT_FALSE(report.restartNeeded);
  EXPECT_FALSE(DirectoryExists(kRoot + "\\Quindle Software"));
}

// Only the product's keys, as they were: one given back its values, the other, which the run
// made, deleted.
TEST_F(RecoverTest, KeysAreGivenBackTheirEarlierState) {
  StartWithAnEmptyUninstallKey();
  RegKey appPaths, game;
  ASSERT_TRUE(appPaths.Create(HKEY_LOCAL_MACHINE, AppPathsKey));
  ASSERT_TRUE(game.Create(appPaths.get(), ProductExeName));
  ASSERT_TRUE(game.SetText("Added", "by the run"));
  game.Close();
  RecordWriter earlier(Change::Key);
  earlier.AddText(AppPathsKey);
  earlier.AddText(ProductExeName);
  earlier.AddNumber(1);
  const wchar_t name[] = L"Path";
  const wchar_t path[] = L"C:\\Elsewhere";
  earlier.AddBytes(name, sizeof name);
  earlier.AddNumber(REG_SZ);
  earlier.AddBytes(path, sizeof path);
  RecordWriter absent(Change::Key);
  absent.AddText(UninstallKey);
  absent.AddText(ProductName);
  absent.AddNumber(0);
  const uint8_t* first = earlier.Finish();
  const uint8_t* second = absent.Finish();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  WriteJournal(Header() + Bytes(reinterpret_cast<const char*>(first), earlier.size()) +
               Bytes(reinterpret_cast<const char*>(second), absent.size()));

  RecoveryReport report = Recover();

  EXPECT_EQ(report.keysRestored, 2);
  EXPECT_EQ(RegistryText(AppPathsKey, ProductExeName, "Path"), "C:\\Elsewhere");
  EXPECT_EQ(RegistryText(AppPathsKey, ProductExeName, "Added"), "(no value)");
  EXPECT_FALSE(KeyExists(UninstallKey, ProductName));
  DeleteKey(AppPathsKey, ProductExeName);
}

// Once the run had noted its commit, it is finished rather than undone: what it kept aside
// goes, with the folders noted for it, and what it wrote stays.
TEST_F(RecoverTest, ARunThatHadBegunToCommitIsFinished) {
  ASSERT_TRUE(WriteFileText(kDest + "\\Tav0001.tmp", "the earlier game"));
  ASSERT_TRUE(WriteFileText(kDest + "\\Tavlo.exe", "this run's game"));
  MakeDirectories(kRoot + "\\Shared\\Uninstall");
  ASSERT_TRUE(WriteFileText(kRoot + "\\Shared\\Uninstall\\Tav0002.tmp", "old shared"));
  WriteJournal(Header() + Record(Change::KeptAside, kDest + "\\Tavlo.exe", kDest + "\\Tav0001.tmp") +
               Record(Change::Written, kDest + "\\Tavlo.exe") +
               Record(Change::KeptAside, kRoot + "\\Shared\\Uninstall\\Uninstall.exe",
                      kRoot + "\\Shared\\Uninstall\\Tav0002.tmp") +
               Record(Change::RemoveOnCommit, kRoot + "\\Shared\\Uninstall") +
               Record(Change::RemoveOnCommit, kRoot + "\\Shared") + Record(Change::Committed));

  RecoveryReport report = Recover();

  EXPECT_EQ(report.outcome, RecoveryReport::Outcome::RolledForward);
  EXPECT_EQ(FolderNames(kDest), std::vector<std::string>{"Tavlo.exe"});
  EXPECT_EQ(ReadFileText(kDest + "\\Tavlo.exe"), "this run's game");
  EXPECT_FALSE(DirectoryExists(kRoot + "\\Shared"));
  EXPECT_FALSE(DirectoryExists(kRoot + "\\Quindle Software"));
}

// A journal that is damaged, not a journal, or far too large for one says nothing that can
// be relied on: nothing is done, and it is kept, byte for byte, where the message says. An
// empty one, or a header alone, is a run that had changed nothing yet: it goes without a
// word.
TEST_F(RecoverTest, ADamagedJournalIsKeptAndNotActedOn) {
  Bytes whole = Header() + Record(Change::Written, kDest + "\\A.txt") +
                Record(Change::Written, kDest + "\\B.txt");
  Bytes damaged = whole;
  damaged[JournalHeaderSize + 20] ^= 0x04;
  const struct {
    const char* title;
    Bytes bytes;
    RecoveryReport::Outcome outcome;
  } cases[] = {
      {"a flipped byte", damaged, RecoveryReport::Outcome::Damaged},
      {"another program's file", "MZ this is no journal at all", RecoveryReport::Outcome::Damaged},
      // Left in place, it would stop every later run, which makes its journal there.
      {"far larger than any run's", whole + Bytes(16u << 20, '\0'),
       RecoveryReport::Outcome::Damaged},
      {"an empty file", "", RecoveryReport::Outcome::None},
      {"a header cut short", Header().substr(0, 9), RecoveryReport::Outcome::None},
      {"a header alone", Header(), RecoveryReport::Outcome::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(WriteFileText(kDest + "\\A.txt", "a"));
    ASSERT_TRUE(WriteFileText(kDest + "\\B.txt", "b"));
    MakePlace();
    WriteJournal(c.bytes);

    RecoveryReport report = Recover();

    EXPECT_EQ(report.outcome, c.outcome);
    EXPECT_EQ(FolderNames(kDest), (std::vector<std::string>{"A.txt", "B.txt"}));
    if (c.outcome == RecoveryReport::Outcome::None) {
      EXPECT_FALSE(DirectoryExists(kRoot + "\\Quindle Software"));
      continue;
    }
    const std::string kept = kFolder + "\\Journal (damaged 1).dat";
    EXPECT_EQ(std::string(report.kept), kept);
    EXPECT_EQ(ReadFileText(kept), c.bytes);
    EXPECT_FALSE(FileExists(kJournal));
    Clean();
    MakeDirectories(kDest);
  }
}

// Where the volume keeps permissions, a journal that others could have written is not acted
// on: it could make an administrator's process delete or move any file.
TEST_F(RecoverTest, AJournalOthersCouldHaveWrittenIsNotActedOn) {
  ASSERT_TRUE(WriteFileText(kDest + "\\A.txt", "a"));
  const Bytes bytes = Header() + Record(Change::Written, kDest + "\\A.txt");
  ASSERT_TRUE(WriteFileText(kJournal, bytes));
  {
    Handle probe;
    ASSERT_TRUE(OpenJournalFile(place_, probe));
    if (IsTrustworthy(probe.get(), place_))
      GTEST_SKIP() << "this volume keeps no permissions (Wine maps them onto the Unix owner "
                      "and mode), so nothing on it is protected and every journal counts";
  }
  RecoveryReport report = Recover();
  EXPECT_EQ(report.outcome, RecoveryReport::Outcome::NotTrusted);
  EXPECT_TRUE(FileExists(kDest + "\\A.txt"));
  EXPECT_EQ(ReadFileText(report.kept), bytes);
}

// A journal whose id is not the run key's belongs to an earlier run, or to another machine:
// one that comes back (hidden, restored from a copy) after a later run would undo that
// run's work. It is kept aside, byte for byte, and nothing it says is done.
TEST_F(RecoverTest, AJournalThatIsNotTheLastRunsIsKeptAndNotActedOn) {
  JournalId other = place_.id;
  other.bytes[5] ^= 0x40;
  const struct {
    const char* title;
    JournalId id;
    bool runKey;
  } cases[] = {
      {"a later run's id in the run key", other, true},
      {"no run since: no run key", place_.id, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(WriteFileText(kDest + "\\A.txt", "the later installation's"));
    const Bytes bytes = HeaderOf(c.id) + Record(Change::Written, kDest + "\\A.txt");
    WriteJournal(bytes);
    if (!c.runKey) {
      ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRunKey), ERROR_SUCCESS);
    }

    RecoveryReport report = Recover();

    EXPECT_EQ(report.outcome, RecoveryReport::Outcome::OtherRun);
    EXPECT_EQ(ReadFileText(kDest + "\\A.txt"), "the later installation's");
    const std::string kept = kFolder + "\\Journal (other run 1).dat";
    EXPECT_EQ(std::string(report.kept), kept);
    EXPECT_EQ(ReadFileText(kept), bytes);
    EXPECT_FALSE(FileExists(kJournal));
    Clean();
    MakeDirectories(kDest);
    MakePlace();
  }
}

// The game started from the installation while the next start undoes the run: its file
// cannot be deleted, but it can be renamed. It moves to a free name beside it, and only that
// name is deleted at the next restart: a later install that writes the game's file again
// must not lose it then. An earlier file goes back to its name at once.
TEST_F(RecoverTest, AFileInUseGoesAtTheRestartUnderAFreshNameOnly) {
  const std::string game = kDest + "\\Tavlo.exe";
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "the run's file replaced an earlier one" : "a file of the run");
    PendingRenamesKept pending;
    ASSERT_TRUE(CopyFileA(StandinPath("Tavlo.exe").c_str(), game.c_str(), FALSE));
    Bytes records = Record(Change::Written, game);
    if (replaced) {
      ASSERT_TRUE(WriteFileText(kDest + "\\Tav0001.tmp", "the earlier game"));
      records = Record(Change::KeptAside, game, kDest + "\\Tav0001.tmp") + records;
    }
    WriteJournal(Header() + Record(Change::Written, kDest + "\\Readme.txt") + records);
    ASSERT_TRUE(WriteFileText(kDest + "\\Readme.txt", "the run's"));
    ProgramRun running(game, "", kDest);
    ASSERT_NE(driver::WaitForWindow("TavloGame", nullptr, running.id()), nullptr);
    ASSERT_FALSE(DeleteFileA(game.c_str())) << "the system lets a running program's file go";

    RecoveryReport report = Recover();

    EXPECT_EQ(report.outcome, RecoveryReport::Outcome::RolledBack);
    EXPECT_TRUE(report.restartNeeded);
    EXPECT_EQ(report.filesRemoved, 2);
    EXPECT_EQ(report.filesRestored, replaced ? 1 : 0);
    EXPECT_EQ(ReadFileText(game), replaced ? "the earlier game" : "");
    std::vector<std::string> names = FolderNames(kDest);
    ASSERT_EQ(names.size(), replaced ? 2u : 1u);
    const std::string aside = kDest + "\\" + names[0];
    EXPECT_TRUE(StartsWithNoCase(names[0].c_str(), "Tav") && names[0] != "Tavlo.exe") << aside;
    std::vector<std::string> deletions = PendingDeletions();
    EXPECT_NE(std::find_if(deletions.begin(), deletions.end(),
                           [&](const std::string& path) {
                             return EqualsNoCase(path.c_str(), aside.c_str());
                           }),
              deletions.end());
    for (const PendingRename& rename : PendingRenames()) {
      EXPECT_FALSE(EqualsNoCase(rename.from.c_str(), game.c_str())) << rename.from;
      EXPECT_FALSE(EqualsNoCase(rename.to.c_str(), game.c_str())) << rename.to;
    }
    TerminateProcess(running.handle(), 0);
    running.WaitForExit();
    Clean();
    MakeDirectories(kDest);
    MakePlace();
  }
}

// A file of the run held open by a program that lets nobody delete or rename it (no
// FILE_SHARE_DELETE) can neither go nor move. Undoing stops there: what is newer is undone,
// what is older stays, with its journal, and nothing is left to the restart under the
// file's own name. Once the file is free, the next start goes on from there.
TEST_F(RecoverTest, AFileThatCanNeitherGoNorMoveStopsTheUndoingUntilItIsFree) {
  MakeDirectories(kDest + "\\Cardsets");
  for (const char* name : {"Cardsets\\Ornate.png", "Tavlo.exe", "Readme.txt"})
    ASSERT_TRUE(WriteFileText(kDest + "\\" + name, "the run's"));
  WriteJournal(Header() + Record(Change::CreatedFolder, kDest + "\\Cardsets") +
               Record(Change::Written, kDest + "\\Cardsets\\Ornate.png") +
               Record(Change::Written, kDest + "\\Tavlo.exe") +
               Record(Change::Written, kDest + "\\Readme.txt"));
  PendingRenamesKept pending;
  const size_t pendingBefore = PendingRenames().size();
  {
    Handle held(CreateFileA((kDest + "\\Tavlo.exe").c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());

    RecoveryReport report = Recover();

    EXPECT_EQ(report.outcome, RecoveryReport::Outcome::Unfinished);
    EXPECT_EQ(std::string(report.blocked), kDest + "\\Tavlo.exe");
    EXPECT_EQ(FolderNames(kDest), (std::vector<std::string>{"Cardsets", "Tavlo.exe"}));
    EXPECT_TRUE(FileExists(kDest + "\\Cardsets\\Ornate.png"));
    EXPECT_TRUE(FileExists(kJournal));
    EXPECT_EQ(PendingRenames().size(), pendingBefore);
  }
  RecoveryReport report = Recover();
  EXPECT_EQ(report.outcome, RecoveryReport::Outcome::RolledBack);
  EXPECT_EQ(report.filesRemoved, 2);
  EXPECT_EQ(report.foldersRemoved, 1);
  EXPECT_EQ(FolderNames(kDest), std::vector<std::string>{});
  EXPECT_FALSE(FileExists(kJournal));
}

namespace {

// What undoing did, in order: keys written to the disk, and the journal cut.
std::vector<std::string> undoSteps;
ImportHook* flushHook = nullptr;
ImportHook* cutHook = nullptr;

LONG WINAPI RecordFlush(HKEY key) {
  undoSteps.push_back("flush " + RegistryName(key));
  return reinterpret_cast<LONG(WINAPI*)(HKEY)>(flushHook->original())(key);
}

BOOL WINAPI RecordCut(HANDLE file) {
  LARGE_INTEGER at = {}, none = {};
  SetFilePointerEx(file, none, &at, FILE_CURRENT);
  undoSteps.push_back("cut at " + std::to_string(at.QuadPart));
  return reinterpret_cast<BOOL(WINAPI*)(HANDLE)>(cutHook->original())(file);
}

bool EndsWithNoCase(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         EqualsNoCase(text.c_str() + text.size() - end.size(), end.c_str());
}

}  // namespace

// The system writes the registry lazily (Wine 8 not at all on RegFlushKey, so the order is
// what can be seen here): a key given back its earlier state is written to the disk before
// its record is cut from the journal. Cut first, a power cut could take the restore back
// with nothing left to do it again.
TEST_F(RecoverTest, ARestoredKeyIsOnTheDiskBeforeItsRecordIsCut) {
  StartWithAnEmptyUninstallKey();
  RecordWriter earlier(Change::Key);
  earlier.AddText(AppPathsKey);
  earlier.AddText(ProductExeName);
  earlier.AddNumber(1);
  RecordWriter absent(Change::Key);
  absent.AddText(UninstallKey);
  absent.AddText(ProductName);
  absent.AddNumber(0);
  const Bytes first = Finished(earlier), second = Finished(absent),
              third = Record(Change::Written, kDest + "\\A.txt");
  WriteJournal(Header() + first + second + third);
  const size_t firstAt = JournalHeaderSize, secondAt = firstAt + first.size(),
               thirdAt = secondAt + second.size();
  undoSteps.clear();
  ImportHook flush("advapi32.dll", "RegFlushKey", reinterpret_cast<void*>(RecordFlush));
  ImportHook cut("kernel32.dll", "SetEndOfFile", reinterpret_cast<void*>(RecordCut));
  ASSERT_TRUE(flush.ok() && cut.ok());
  flushHook = &flush;
  cutHook = &cut;

  RecoveryReport report = Recover();

  ASSERT_EQ(report.outcome, RecoveryReport::Outcome::RolledBack);
  EXPECT_EQ(report.keysRestored, 2);
  ASSERT_EQ(undoSteps.size(), 5u) << testing::PrintToString(undoSteps);
  EXPECT_EQ(undoSteps[0], "cut at " + std::to_string(thirdAt));
  // The deleted key's parent holds what is gone.
  EXPECT_TRUE(EndsWithNoCase(undoSteps[1], "\\Microsoft\\Windows\\CurrentVersion\\Uninstall"))
      << undoSteps[1];
  EXPECT_EQ(undoSteps[2], "cut at " + std::to_string(secondAt));
  EXPECT_TRUE(EndsWithNoCase(undoSteps[3], "\\App Paths\\Tavlo.exe")) << undoSteps[3];
  EXPECT_EQ(undoSteps[4], "cut at " + std::to_string(firstAt));
  EXPECT_FALSE(KeyExists(UninstallKey, ProductName));
  DeleteKey(AppPathsKey, ProductExeName);
}

// A journal of a user's own place is that user's to write: it is carried out only when every
// path it names lies in the user's own places, in the form Setup writes, and is reached
// through no link from there; otherwise nothing of it is done, and it is kept aside.
TEST_F(RecoverTest, AUsersJournalIsCarriedOutOnlyInTheUsersOwnPlacesThroughNoLink) {
  const std::string programs = SpecialFolder(CSIDL_LOCAL_APPDATA) + "\\Programs";
  const std::string own = programs + "\\RecoverTestOwn", linked = programs + "\\RecoverTestLink";
  const std::string elsewhere = kRoot + "\\Elsewhere";
  MakeDirectories(own);
  MakeDirectories(elsewhere);
  ASSERT_TRUE(MakeLink(linked, LinuxPath(elsewhere)));
  const struct {
    const char* title;
    std::string written;  // the file the journal says the run wrote, and where it lies
    std::string lies;
    RecoveryReport::Outcome outcome;
  } cases[] = {
      {"the user's program files", own + "\\a.txt", own + "\\a.txt",
       RecoveryReport::Outcome::RolledBack},
      {"outside the user's places", kDest + "\\a.txt", kDest + "\\a.txt",
       RecoveryReport::Outcome::NotUsers},
      {"through a link", linked + "\\a.txt", elsewhere + "\\a.txt",
       RecoveryReport::Outcome::NotUsers},
      {"not in Setup's form", own + "\\..\\..\\a.txt", SpecialFolder(CSIDL_LOCAL_APPDATA) +
       "\\a.txt", RecoveryReport::Outcome::NotUsers},
  };
  JournalPlace users = place_;
  ASSERT_TRUE(CurrentUserSid(users.user));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(WriteFileText(c.lies, "a file"));
    const char* where = nullptr;
    ASSERT_EQ(MakeJournalPlace(users, where), PlaceFault::None);
    Handle file;
    ASSERT_TRUE(CreateJournalFile(kJournal.c_str(), file, users.user));
    const Bytes bytes = HeaderOf(users.id) + Record(Change::Written, c.written);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr));
    file.Reset(nullptr);

    const RecoveryReport report = RecoverRun(users);

    EXPECT_EQ(report.outcome, c.outcome);
    EXPECT_EQ(FileExists(c.lies), c.outcome != RecoveryReport::Outcome::RolledBack);
    DeleteFileA(c.lies.c_str());
    DeleteTree(kFolder);
  }
  RemoveLink(linked);
  DeleteTree(own);
}
