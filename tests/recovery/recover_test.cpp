// A journal found at a start, carried out against real files and keys of the Wine prefix:
// undone, finished, or, when it cannot be trusted to say what happened, left alone.
#include "recovery/recover.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/owners.h"
#include "common/product.h"
#include "recovery/journal_format.h"
#include "recovery/journal_place.h"
#include "tests/support/files.h"
#include "tests/support/system.h"

namespace {

const std::string kRoot = "C:\\RecoverTest";
const std::string kPlace = kRoot + "\\Place";
const std::string kJournal = kPlace + "\\Journal.dat";
const std::string kDest = kRoot + "\\Tavlo";

using Bytes = std::string;

Bytes Header(uint8_t flags = 0) {
  uint8_t header[JournalHeaderSize];
  JournalHeader(header, flags);
  return Bytes(reinterpret_cast<char*>(header), sizeof header);
}

Bytes Record(Change change, const std::string& path = "", const std::string& other = "") {
  RecordWriter writer(change);
  if (!path.empty()) writer.AddText(path.c_str());
  if (!other.empty()) writer.AddText(other.c_str());
  const uint8_t* bytes = writer.Finish();
  return bytes != nullptr ? Bytes(reinterpret_cast<const char*>(bytes), writer.size()) : Bytes();
}

// The journal file as Setup makes it: administrators only, where the volume keeps that.
void WriteJournal(const Bytes& bytes) {
  MakeDirectories(kPlace);
  Handle file;
  ASSERT_TRUE(CreateJournalFile(kJournal.c_str(), file));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr));
}

class RecoverTest : public testing::Test {
 protected:
  void SetUp() override {
    DeleteTree(kRoot);
    MakeDirectories(kDest);
  }
  void TearDown() override { DeleteTree(kRoot); }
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

  RecoveryReport report = RecoverRun(kJournal.c_str());

  EXPECT_EQ(report.outcome, RecoveryReport::Outcome::RolledBack);
  EXPECT_EQ(FolderNames(kDest), (std::vector<std::string>{"Lang.qlf", "Readme.txt", "Tavlo.exe"}));
  EXPECT_EQ(ReadFileText(kDest + "\\Tavlo.exe"), "the earlier game");
  EXPECT_EQ(report.filesRemoved, 2);
  EXPECT_EQ(report.filesRestored, 2);
  EXPECT_EQ(report.foldersRemoved, 1);
  EXPECT_FALSE(report.restartNeeded);
  EXPECT_FALSE(DirectoryExists(kPlace));
}

// Only the product's keys, as they were: one given back its values, the other, which the run
// made, deleted.
TEST_F(RecoverTest, KeysAreGivenBackTheirEarlierState) {
  DeleteKey(AppPathsKey, ProductExeName);
  DeleteKey(UninstallKey, ProductName);
  RegKey appPaths, game;
  ASSERT_TRUE(appPaths.Create(HKEY_LOCAL_MACHINE, AppPathsKey));
  ASSERT_TRUE(game.Create(appPaths.get(), ProductExeName));
  ASSERT_TRUE(game.SetText("Added", "by the run"));
  game.Close();
  RegKey uninstall, product;
  ASSERT_TRUE(uninstall.Create(HKEY_LOCAL_MACHINE, UninstallKey));
  ASSERT_TRUE(product.Create(uninstall.get(), ProductName));
  product.Close();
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

  RecoveryReport report = RecoverRun(kJournal.c_str());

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

  RecoveryReport report = RecoverRun(kJournal.c_str());

  EXPECT_EQ(report.outcome, RecoveryReport::Outcome::RolledForward);
  EXPECT_EQ(FolderNames(kDest), std::vector<std::string>{"Tavlo.exe"});
  EXPECT_EQ(ReadFileText(kDest + "\\Tavlo.exe"), "this run's game");
  EXPECT_FALSE(DirectoryExists(kRoot + "\\Shared"));
  EXPECT_FALSE(DirectoryExists(kPlace));
}

// A journal that is damaged, not a journal, or far too large for one says nothing that can
// be relied on: nothing is done, and it is kept, byte for byte, where the message says. An empty one, or a header
// alone, is a run that had changed nothing yet: it goes without a word.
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
    WriteJournal(c.bytes);

    RecoveryReport report = RecoverRun(kJournal.c_str());

    EXPECT_EQ(report.outcome, c.outcome);
    EXPECT_EQ(FolderNames(kDest), (std::vector<std::string>{"A.txt", "B.txt"}));
    if (c.outcome == RecoveryReport::Outcome::None) {
      EXPECT_FALSE(DirectoryExists(kPlace));
      continue;
    }
    const std::string kept = kPlace + "\\Journal (damaged 1).dat";
    EXPECT_EQ(std::string(report.kept), kept);
    EXPECT_EQ(ReadFileText(kept), c.bytes);
    EXPECT_FALSE(FileExists(kJournal));
    DeleteTree(kPlace);
  }
}

// Where the volume keeps permissions, a journal that others could have written is not acted
// on: it could make an administrator's process delete or move any file.
TEST_F(RecoverTest, AJournalOthersCouldHaveWrittenIsNotActedOn) {
  MakeDirectories(kPlace);
  ASSERT_TRUE(WriteFileText(kDest + "\\A.txt", "a"));
  const Bytes bytes = Header() + Record(Change::Written, kDest + "\\A.txt");
  ASSERT_TRUE(WriteFileText(kJournal, bytes));
  {
    Handle probe;
    ASSERT_TRUE(OpenJournalFile(kJournal.c_str(), probe));
    if (IsTrustworthy(probe.get(), kJournal.c_str()))
      GTEST_SKIP() << "this volume keeps no permissions (Wine maps them onto the Unix owner "
                      "and mode), so nothing on it is protected and every journal counts";
  }
  RecoveryReport report = RecoverRun(kJournal.c_str());
  EXPECT_EQ(report.outcome, RecoveryReport::Outcome::NotTrusted);
  EXPECT_TRUE(FileExists(kDest + "\\A.txt"));
  EXPECT_EQ(ReadFileText(report.kept), bytes);
}
