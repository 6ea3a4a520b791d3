// The uninstall log against real files, folders and registry keys of the Wine prefix.
#include "setup/journal/log.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "record/record_check.h"
#include "recovery/recover.h"
#include "setup/state.h"
#include "tests/support/files.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"

namespace {

// What Setup uses for its folders, without the permissions of a destination.
bool MakeFolder(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }

const std::string kRoot = "C:\\LogTest";
const std::string kDest = kRoot + "\\Tavlo";
constexpr const char* kRunKey = "Software\\TavloLogTest";

class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetSetupState();
    Clean();
    CopyText(setupState.destinationDir, kDest.c_str());
    MakeDirectories(kDest);
  }
  void TearDown() override { Clean(); }
  static void Clean() {
    DeleteTree(kRoot);
    DeleteKey(AppPathsKey, "Tavlo.exe");
    DeleteKey(UninstallKey, "Tavlo");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRunKey);
  }
  static std::string DatPath() { return kDest + "\\Uninstall.dat"; }
  static Snapshot Take(const std::vector<std::string>& keys) {
    Snapshot lines = FileSnapshot({kRoot});
    for (const std::string& line : KeySnapshot(keys)) lines.insert(line);
    return lines;
  }
};

}  // namespace

TEST_F(LogTest, FirstInstallationWritesEveryEntryOnceGroupedByTag) {
  Log log;
  EXPECT_TRUE(log.Record(TagAppName, "Tavlo"));
  // In the order an install records them: folders as the extraction meets them, the same
  // destination once per file, the keys between files and shortcuts.
  EXPECT_TRUE(log.Record(TagFolder, kDest.c_str()));
  EXPECT_TRUE(log.Record(TagFile, (kDest + "\\Tavlo.exe").c_str()));
  EXPECT_TRUE(log.Record(TagFolder, (kDest + "\\Cardsets").c_str()));
  EXPECT_FALSE(log.Record(TagFolder, kDest.c_str()));
  log.RecordPath(TagFile, kDest.c_str(), "Cardsets\\Dutch.png");
  EXPECT_TRUE(log.Record(TagUninstKey, "Tavlo"));
  log.RecordPath(TagFile, kDest.c_str(), "Tavlo.dat");
  EXPECT_TRUE(log.Record(TagAppKey, "Tavlo.exe"));
  // Letter case aside, the same entry: recorded once.
  EXPECT_FALSE(log.Record("file", "c:\\logtest\\TAVLO\\tavlo.EXE"));
  EXPECT_FALSE(log.Record(TagAppKey, "TAVLO.EXE"));
  EXPECT_EQ(log.Commit(), RecordWrite::Written);

  EXPECT_EQ(ReadFileText(DatPath()), UninstallDat({{"APPNAME", "Tavlo"},
                                          {"FILE", kDest + "\\Tavlo.exe"},
                                          {"FILE", kDest + "\\Cardsets\\Dutch.png"},
                                          {"FILE", kDest + "\\Tavlo.dat"},
                                          {"FOLDER", kDest},
                                          {"FOLDER", kDest + "\\Cardsets"},
                                          {"APPKEY", "Tavlo.exe"},
                                          {"UNINSTKEY", "Tavlo"}}));
}

TEST_F(LogTest, ReinstallationKeepsTheEarlierRecordAndAppendsOnlyNewEntriesByTag) {
  const UninstallEntries earlier = {{"APPNAME", "Tavlo"},
                           {"FILE", kDest + "\\Tavlo.exe"},
                           {"FOLDER", kDest},
                           {"APPKEY", "Tavlo.exe"},
                           {"FILE", kDest + "\\Old.txt"}};
  ASSERT_TRUE(WriteFileText(DatPath(), UninstallDat(earlier)));
  Log log;
  EXPECT_FALSE(log.Record(TagAppName, "Tavlo"));
  EXPECT_FALSE(log.Record(TagFile, (kDest + "\\TAVLO.EXE").c_str()));
  EXPECT_TRUE(log.Record(TagFolder, (kDest + "\\Sounds").c_str()));
  EXPECT_TRUE(log.Record(TagFile, (kDest + "\\Sounds\\Deal.wav").c_str()));
  EXPECT_TRUE(log.Record(TagUninstKey, "Tavlo"));
  EXPECT_EQ(log.Commit(), RecordWrite::Written);

  UninstallEntries expected = earlier;
  expected.insert(expected.end(), {{"FILE", kDest + "\\Sounds\\Deal.wav"},
                                   {"FOLDER", kDest + "\\Sounds"},
                                   {"UNINSTKEY", "Tavlo"}});
  EXPECT_EQ(ReadFileText(DatPath()), UninstallDat(expected));
}

// A run over an earlier installation, undone: every change the journal noted is put back,
// newest first, and nothing else is touched, whatever the record says. The record names
// files this run never wrote (the earlier Tavlo.dat) and the earlier record is unreadable,
// as when every entry would look new to it.
TEST_F(LogTest, RollbackPutsBackWhatTheRunChangedAndNothingElse) {
  ASSERT_TRUE(WriteFileText(DatPath(), "\x01\x02 not a record"));
  ASSERT_TRUE(WriteFileText(kDest + "\\Tavlo.dat", "earlier version file"));
  ASSERT_TRUE(WriteFileText(kDest + "\\Tavlo.exe", "earlier game"));
  ASSERT_TRUE(WriteFileText(kDest + "\\Old.wav", "deleted by the clean-up"));
  ASSERT_TRUE(WriteFileText(kDest + "\\Lang.qlf", "renamed by the clean-up"));
  MakeDirectories(kDest + "\\Sounds");
  ASSERT_TRUE(WriteFileText(kDest + "\\Sounds\\Mine.wav", "the user's own file"));
  RegKey appPaths, game;
  ASSERT_TRUE(appPaths.Create(HKEY_LOCAL_MACHINE, AppPathsKey));
  ASSERT_TRUE(game.Create(appPaths.get(), "Tavlo.exe"));
  ASSERT_TRUE(game.SetText(nullptr, "C:\\Elsewhere\\Tavlo.exe"));
  ASSERT_TRUE(game.SetText("Path", "C:\\Elsewhere"));
  ASSERT_TRUE(game.SetNumber("Other", 7));
  // Another program may write texts that no ANSI code page holds: they come back unchanged.
  const std::wstring note = L"\u4E2D\u6587 \u0141\u00F3d\u017A";
  ASSERT_EQ(RegSetValueExW(game.get(), L"Note", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(note.c_str()),
                           DWORD((note.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  game.Close();
  const std::vector<std::string> keys = {std::string(AppPathsKey) + "\\Tavlo.exe",
                                         std::string(UninstallKey) + "\\Tavlo"};
  const Snapshot before = Take(keys);

  Log log;
  Journal& journal = log.journal;
  for (const char* name : {"Tavlo.dat", "Tavlo.exe", "Sounds\\Mine.wav", "Uninstall.dat"})
    log.RecordPath(TagFile, kDest.c_str(), name);
  EXPECT_TRUE(journal.KeepAside((kDest + "\\Old.wav").c_str()));
  EXPECT_FALSE(journal.KeepAside((kDest + "\\Gone.wav").c_str()));
  ASSERT_TRUE(journal.Move((kDest + "\\Lang.qlf").c_str(), (kDest + "\\Lang (v2.1).qlf").c_str()));
  ASSERT_TRUE(journal.CreateFolder((kDest + "\\Cardsets").c_str(), MakeFolder));
  for (const char* name : {"Tavlo.exe", "Cardsets\\Dutch.png", "Tavlo.exe"}) {
    const std::string path = kDest + "\\" + name;
    ASSERT_TRUE(journal.WillWrite(path.c_str())) << name;  // the second time over its own
    ASSERT_TRUE(WriteFileText(path, "this run"));
  }
  EXPECT_FALSE(journal.WillWrite((kDest + "\\Sounds").c_str()));  // a folder is no file
  ASSERT_TRUE(journal.WillWriteKey(AppPathsKey, "Tavlo.exe"));
  ASSERT_TRUE(journal.WillWriteKey(UninstallKey, "Tavlo"));
  RegKey uninstall, product;
  ASSERT_TRUE(appPaths.Open(HKEY_LOCAL_MACHINE, AppPathsKey));
  ASSERT_TRUE(game.Open(appPaths.get(), "Tavlo.exe"));
  ASSERT_TRUE(game.SetText(nullptr, (kDest + "\\Tavlo.exe").c_str()));
  ASSERT_TRUE(game.SetText("Added", "by this run"));
  ASSERT_TRUE(uninstall.Open(HKEY_LOCAL_MACHINE, UninstallKey));
  ASSERT_TRUE(product.Create(uninstall.get(), "Tavlo"));
  ASSERT_TRUE(product.SetText("DisplayName", "Tavlo"));
  game.Close();
  product.Close();

  log.Rollback();
  EXPECT_EQ(Differences(before, Take(keys)), "");
  wchar_t restored[64] = L"";
  DWORD size = sizeof restored - sizeof(wchar_t);
  ASSERT_TRUE(game.OpenForReading(appPaths.get(), "Tavlo.exe"));
  EXPECT_EQ(RegQueryValueExW(game.get(), L"Note", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(restored), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(restored), note);
}

// A file of the run held open by a program that lets nobody delete or rename it: the
// rollback stops there, rather than leave the file's own name to the restart, which would
// delete whatever a later install wrote there. The journal stays on disk, and the next start
// puts the rest back once the file is free.
TEST_F(LogTest, ARollbackHeldUpByAnOpenFileIsFinishedByTheNextStart) {
  const std::string path = kDest + "\\Tavlo.exe";
  ASSERT_TRUE(WriteFileText(path, "the earlier installation's"));
  JournalPlace place;
  const char* where = nullptr;
  ASSERT_TRUE(JournalPlaceIn(kRoot.c_str(), HKEY_LOCAL_MACHINE, kRunKey, place));
  ASSERT_EQ(MakeJournalPlace(place, where), PlaceFault::None);
  PendingRenamesKept pending;
  const size_t pendingBefore = PendingRenames().size();
  {
    Log log(place);
    ASSERT_TRUE(log.began());
    ASSERT_TRUE(log.journal.WillWrite(path.c_str()));
    ASSERT_TRUE(WriteFileText(path, "this run"));
    Handle held(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());
    log.Rollback();
  }
  EXPECT_EQ(PendingRenames().size(), pendingBefore);
  EXPECT_EQ(ReadFileText(path), "this run");
  ASSERT_TRUE(FileExists(place.path));

  RecoveryReport report = RecoverRun(place);

  EXPECT_EQ(report.outcome, RecoveryReport::Outcome::RolledBack);
  EXPECT_EQ(ReadFileText(path), "the earlier installation's");
  EXPECT_EQ(FolderNames(kDest), std::vector<std::string>{"Tavlo.exe"});
  EXPECT_FALSE(FileExists(place.path));
}

// Once the run is finished, what was kept aside is deleted, and folders queued for removal
// go when they are empty.
TEST_F(LogTest, CommitLetsGoOfWhatWasKeptAside) {
  ASSERT_TRUE(WriteFileText(kDest + "\\Old.wav", "deleted by the clean-up"));
  SetFileAttributesA((kDest + "\\Old.wav").c_str(), FILE_ATTRIBUTE_READONLY);
  MakeDirectories(kRoot + "\\Shared\\Uninstall");
  ASSERT_TRUE(WriteFileText(kRoot + "\\Shared\\Uninstall\\Uninstall.exe", "shared"));
  MakeDirectories(kRoot + "\\Busy");
  ASSERT_TRUE(WriteFileText(kRoot + "\\Busy\\Other.txt", "another product's"));
  Log log;
  log.Record(TagAppName, "Tavlo");
  Journal& journal = log.journal;
  EXPECT_TRUE(journal.KeepAside((kDest + "\\Old.wav").c_str()));
  EXPECT_TRUE(journal.KeepAside((kRoot + "\\Shared\\Uninstall\\Uninstall.exe").c_str()));
  for (const char* folder : {"\\Shared\\Uninstall", "\\Shared", "\\Busy"})
    journal.RemoveFolderOnCommit((kRoot + folder).c_str());
  EXPECT_EQ(log.Commit(), RecordWrite::Written);
  EXPECT_EQ(FolderNames(kDest), std::vector<std::string>{"Uninstall.dat"});
  EXPECT_FALSE(DirectoryExists(kRoot + "\\Shared"));
  EXPECT_TRUE(FileExists(kRoot + "\\Busy\\Other.txt"));
}

// The upgrade clean-up puts the old file aside during the run: what it held comes into the
// new record all the same, its entries grouped by tag and its other elements after them.
TEST_F(LogTest, CommitAfterTheFileWentMidRunKeepsEverythingItHeld) {
  ASSERT_TRUE(WriteFileText(DatPath(), UninstallDat({{"FILE", kDest + "\\A.txt"},
                                            {"OTHER", "kept without the file"},
                                            {"APPNAME", "Tavlo"}})));
  Log log;
  log.Record(TagFile, (kDest + "\\B.txt").c_str());
  ASSERT_TRUE(DeleteFileA(DatPath().c_str()));
  EXPECT_EQ(log.Commit(), RecordWrite::Written);
  EXPECT_EQ(ReadFileText(DatPath()), UninstallDat({{"APPNAME", "Tavlo"},
                                          {"FILE", kDest + "\\A.txt"},
                                          {"FILE", kDest + "\\B.txt"},
                                          {"OTHER", "kept without the file"}}));
}

// A record of Tavlo's written elsewhere: LF line ends, a lower-case root, elements this
// program never writes. Nothing of it is lost, and the root is written as UNINSTALL again.
TEST_F(LogTest, CommitKeepsForeignElementsOfAnExistingFile) {
  ASSERT_TRUE(WriteFileText(DatPath(),
                            "<?xml version=\"1.0\"?>\n<uninstall>\n  <appname>Tavlo</appname>\n"
                            "  <FILE>C:\\A.txt</FILE>\n  <OTHER>kept</OTHER>\n"
                            "  <CLASSKEY>Tavlo.Game</CLASSKEY>\n</uninstall>\n"));
  Log log;
  log.Record(TagAppName, "Tavlo");
  log.Record(TagFile, "C:\\B.txt");
  log.Record(TagClassKey, "tavlo.game");
  EXPECT_EQ(log.Commit(), RecordWrite::Written);
  EXPECT_EQ(ReadFileText(DatPath()), UninstallDat({{"appname", "Tavlo"},
                                          {"FILE", "C:\\A.txt"},
                                          {"OTHER", "kept"},
                                          {"CLASSKEY", "Tavlo.Game"},
                                          {"FILE", "C:\\B.txt"}}));
}

// The record cannot be written: the commit says which file and that it could not be made,
// and nothing has changed, so that the caller can report it and undo the run; what the
// journal kept aside is still there to put back.
TEST_F(LogTest, ACommitThatCannotWriteTheRecordSaysSoAndLetsGoOfNothing) {
  ASSERT_TRUE(WriteFileText(kDest + "\\Old.wav", "earlier"));
  const std::string missing = kRoot + "\\Missing";
  CopyText(setupState.destinationDir, missing.c_str());
  Log log;
  ASSERT_TRUE(log.journal.KeepAside((kDest + "\\Old.wav").c_str()));
  log.Record(TagFile, "C:\\B.txt");
  EXPECT_EQ(log.Commit(), RecordWrite::CannotCreate);
  EXPECT_EQ(std::string(log.path()), missing + "\\Uninstall.dat");
  EXPECT_FALSE(DirectoryExists(missing));
  log.Rollback();
  EXPECT_EQ(ReadFileText(kDest + "\\Old.wav"), "earlier");
}

// The file an earlier installation left is kept as it is, under another name, whenever it
// is not merged. A record of Tavlo's that the reader cannot take in whole is never rewritten
// from a shorter reading: the new record lists the kept file and what was read of it. A file
// of that name that is no record of Tavlo's stays its owner's: the new record names neither
// it nor anything it holds.
TEST_F(LogTest, AnEarlierFileNotMergedIsKeptAndRecordedOnlyWhenItIsTavlos) {
  const UninstallEntries entries = {{"APPNAME", "Tavlo"}, {"FILE", "C:\\A"}};
  const std::string whole = UninstallDat(entries);
  const std::string end = "</UNINSTALL>\r\n";
  const struct {
    const char* title;
    std::string bytes;
    bool tavlos;
  } cases[] = {
      {"Tavlo's, with a comment", whole + "<!-- a note -->\r\n", true},
      {"Tavlo's, with binary bytes after its entries",
       whole.substr(0, whole.size() - end.size()) + std::string(1, '\0') + "\x7f" + end, true},
      {"another root", "<?xml version=\"1.0\"?>\r\n<REMOVE>\r\n  <FILE>C:\\A</FILE>\r\n</REMOVE>\r\n",
       false},
      {"a document type", "<!DOCTYPE u>\r\n" + whole, false},
      {"binary bytes", whole.substr(0, 36) + std::string(1, '\0') + "\x7f", false},
      {"a comment, without the product", UninstallDat({{"FILE", "C:\\A"}}) + "<!-- a note -->\r\n",
       false},
      {"whole, without the product", UninstallDat({{"FILE", "C:\\A"}}), false},
      {"another product's record", UninstallDat({{"APPNAME", "Pellow"}, {"FILE", "C:\\A"}}), false},
      {"empty", "", false},
  };
  const std::string kept = kDest + "\\Uninstall (earlier 1).dat";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(WriteFileText(DatPath(), c.bytes));
    {
      Log log;
      log.Record(TagAppName, "Tavlo");
      log.Record(TagFile, "C:\\B");
      EXPECT_EQ(log.Commit(), RecordWrite::Written);
    }
    EXPECT_EQ(ReadFileText(kept), c.bytes);
    UninstallEntries expected = {{"APPNAME", "Tavlo"}};
    if (c.tavlos) {
      expected.push_back({"FILE", "C:\\A"});
      expected.push_back({"FILE", kept});
    }
    expected.push_back({"FILE", "C:\\B"});
    EXPECT_EQ(ReadFileText(DatPath()), UninstallDat(expected));
    DeleteFileA(kept.c_str());
  }
  // A run that does not finish gives the file back its name.
  for (const auto& c : {cases[0], cases[2]}) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(WriteFileText(DatPath(), c.bytes));
    Log log;
    log.Rollback();
    EXPECT_EQ(ReadFileText(DatPath()), c.bytes);
    EXPECT_FALSE(FileExists(kept));
  }
}

// An earlier record so large that, merged, the uninstaller would refuse the record as
// damaged, and the product could never be removed: the earlier one is kept as it is, and
// the new record, which the uninstaller takes, holds this run's entries and names the kept
// one. One of many entries within the uninstaller's bound is merged as ever.
TEST_F(LogTest, AMergedRecordTheUninstallerWouldRefuseIsNotWritten) {
  for (int saves : {40000, 12000}) {
    SCOPED_TRACE(saves);
    UninstallEntries earlier = {{"APPNAME", "Tavlo"}};
    for (int i = 0; i < saves; ++i)
      earlier.push_back({"FILE", kDest + "\\Saves\\Game " + std::to_string(i) + ".sav"});
    const std::string bytes = UninstallDat(earlier);
    ASSERT_TRUE(WriteFileText(DatPath(), bytes));
    const bool tooLarge = bytes.size() > MaxRecordSize;
    ASSERT_EQ(tooLarge, saves == 40000) << bytes.size();
    {
      Log log;
      log.Record(TagAppName, "Tavlo");
      log.Record(TagFile, (kDest + "\\Tavlo.exe").c_str());
      log.Record(TagFile, (kDest + "\\Saves\\Game 7.sav").c_str());  // the earlier's too
      EXPECT_EQ(log.Commit(), RecordWrite::Written);
    }
    std::unique_ptr<Rxml> root = NewRxml(RecordRootName);
    EXPECT_EQ(LoadRecord(DatPath().c_str(), *root), RecordState::Usable);
    const std::string kept = kDest + "\\Uninstall (earlier 1).dat";
    UninstallEntries expected;
    if (tooLarge) {
      EXPECT_EQ(ReadFileText(kept), bytes);
      expected = {{"APPNAME", "Tavlo"},
                  {"FILE", kDest + "\\Tavlo.exe"},
                  {"FILE", kDest + "\\Saves\\Game 7.sav"},
                  {"FILE", kept}};
    } else {
      EXPECT_FALSE(FileExists(kept));
      expected = earlier;
      expected.push_back({"FILE", kDest + "\\Tavlo.exe"});
    }
    EXPECT_EQ(ReadFileText(DatPath()), UninstallDat(expected));
    DeleteTree(kDest);
    MakeDirectories(kDest);
  }
}

// A record that would not name the product is refused by the uninstaller however it is
// made: it is not written, and nothing of the attempt is left.
TEST_F(LogTest, ARecordTheUninstallerRefusesIsNeverWritten) {
  Log log;
  log.Record(TagFile, (kDest + "\\Tavlo.exe").c_str());
  EXPECT_EQ(log.Commit(), RecordWrite::CannotWrite);
  log.Rollback();
  EXPECT_EQ(FolderNames(kDest), std::vector<std::string>{});
}

// Entries without text are never recorded, and one already in the file stays once however
// often the record is merged.
TEST_F(LogTest, EntriesWithoutTextAreNeitherRecordedNorMultiplied) {
  const std::string earlier = UninstallDat({{"APPNAME", "Tavlo"}, {"FILE", ""}, {"FOLDER", ""}});
  ASSERT_TRUE(WriteFileText(DatPath(), earlier));
  for (int run = 0; run < 3; ++run) {
    Log log;
    EXPECT_FALSE(log.Record(TagFile, ""));
    EXPECT_FALSE(log.Record(TagFolder, nullptr));
    EXPECT_EQ(log.Commit(), RecordWrite::Written);
  }
  EXPECT_EQ(ReadFileText(DatPath()), earlier);
}
