// The journal on disk, as the next start finds it: whatever a run had changed when it was
// killed is in it, and carrying it out leaves the machine as the run found it. A run that
// ends by itself takes its journal with it.
#include "setup/journal/journal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "recovery/recover.h"
#include "tests/support/files.h"
#include "tests/support/import_hook.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"

namespace {

// What Setup uses for its folders, without the permissions of a destination.
bool MakeFolder(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }

const std::string kRoot = "C:\\JournalTest";
const std::string kDest = kRoot + "\\Tavlo";
const std::string kMaker = kRoot + "\\Quindle Software";
constexpr const char* kRunKey = "Software\\TavloJournalTest";

// The place as a run makes it, with its id in the run key.
JournalPlace TestPlace() {
  JournalPlace place;
  const char* where = nullptr;
  EXPECT_TRUE(JournalPlaceIn(kRoot.c_str(), HKEY_LOCAL_MACHINE, kRunKey, place));
  EXPECT_EQ(MakeJournalPlace(place, where), PlaceFault::None);
  return place;
}

class JournalTest : public testing::Test {
 protected:
  void SetUp() override {
    Clean();
    MakeDirectories(kDest);
  }
  void TearDown() override { Clean(); }
  static void Clean() {
    DeleteTree(kRoot);
    DeleteKey(AppPathsKey, ProductExeName);
    DeleteKey(UninstallKey, ProductName);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRunKey);
  }
  static Snapshot Take() {
    Snapshot lines = FileSnapshot({kDest});
    for (const std::string& line : KeySnapshot({std::string(AppPathsKey) + "\\" + ProductExeName}))
      lines.insert(line);
    return lines;
  }
};

}  // namespace

// Every kind of change, then the process ends without Rollback or Commit, as a killed one
// does: the journal left on disk undoes all of it.
TEST_F(JournalTest, WhatAKilledRunChangedIsInItsJournal) {
  ASSERT_TRUE(WriteFileText(kDest + "\\Tavlo.exe", "the earlier game"));
  ASSERT_TRUE(WriteFileText(kDest + "\\Old.wav", "deleted by the clean-up"));
  ASSERT_TRUE(WriteFileText(kDest + "\\Lang.qlf", "renamed by the clean-up"));
  RegKey appPaths, game;
  ASSERT_TRUE(appPaths.Create(HKEY_LOCAL_MACHINE, AppPathsKey));
  ASSERT_TRUE(game.Create(appPaths.get(), ProductExeName));
  ASSERT_TRUE(game.SetText(nullptr, "C:\\Elsewhere\\Tavlo.exe"));
  game.Close();
  const Snapshot before = Take();
  const JournalPlace place = TestPlace();
  {
    auto journal = std::make_unique<Journal>();
    ASSERT_TRUE(journal->Begin(place));
    EXPECT_TRUE(journal->KeepAside((kDest + "\\Old.wav").c_str()));
    EXPECT_TRUE(journal->Move((kDest + "\\Lang.qlf").c_str(), (kDest + "\\Lang (v2.1).qlf").c_str()));
    EXPECT_TRUE(journal->CreateFolder((kDest + "\\Cardsets").c_str(), MakeFolder));
    for (const char* name : {"Cardsets\\Ornate.png", "Tavlo.exe"}) {
      ASSERT_TRUE(journal->WillWrite((kDest + "\\" + name).c_str()));
      ASSERT_TRUE(WriteFileText(kDest + "\\" + name, "this run"));
    }
    ASSERT_TRUE(journal->WillWriteKey(AppPathsKey, ProductExeName));
    ASSERT_TRUE(game.Open(appPaths.get(), ProductExeName));
    ASSERT_TRUE(game.SetText(nullptr, (kDest + "\\Tavlo.exe").c_str()));
    game.Close();
    // The journal is the only record of what happened, once the process is gone.
  }
  ASSERT_TRUE(FileExists(place.path));

  RecoveryReport report = RecoverRun(place);

  EXPECT_EQ(report.outcome, RecoveryReport::Outcome::RolledBack);
  EXPECT_EQ(Differences(before, Take()), "");
  EXPECT_FALSE(DirectoryExists(kMaker));
}

// Setup's own end of a run, either way, deletes the journal and the folder made for it.
TEST_F(JournalTest, ARunThatEndsTakesItsJournalWithIt) {
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "rolled back");
    ASSERT_TRUE(WriteFileText(kDest + "\\Old.wav", "earlier"));
    Journal journal;
    ASSERT_TRUE(journal.Begin(TestPlace()));
    ASSERT_TRUE(journal.WillWrite((kDest + "\\Old.wav").c_str()));
    ASSERT_TRUE(WriteFileText(kDest + "\\Old.wav", "this run"));
    if (commit) {
      EXPECT_TRUE(journal.Commit());
    } else {
      journal.Rollback();
    }
    EXPECT_EQ(ReadFileText(kDest + "\\Old.wav"), commit ? "this run" : "earlier");
    EXPECT_EQ(FolderNames(kDest), std::vector<std::string>{"Old.wav"});
    EXPECT_FALSE(DirectoryExists(kMaker));
    EXPECT_FALSE(KeyExists("Software", "TavloJournalTest"));
  }
}

// A journal already there, one that no start could carry out, is never written over: the run
// does not begin.
TEST_F(JournalTest, AJournalAlreadyThereIsNotReplaced) {
  const JournalPlace place = TestPlace();
  ASSERT_TRUE(WriteFileText(place.path, "a journal nobody carried out"));
  Journal journal;
  EXPECT_FALSE(journal.Begin(place));
  EXPECT_EQ(ReadFileText(place.path), "a journal nobody carried out");
  // Nor is the place made again for a run while it is there.
  JournalPlace next = place;
  const char* where = nullptr;
  EXPECT_EQ(MakeJournalPlace(next, where), PlaceFault::Failed);
  EXPECT_EQ(std::string(where), place.path);
  EXPECT_EQ(ReadFileText(place.path), "a journal nobody carried out");
}

namespace {

// What the commit did, in order: keys written to the disk, and the record that lets go.
std::vector<std::string> commitSteps;
ImportHook* flushHook = nullptr;
ImportHook* writeHook = nullptr;

LONG WINAPI RecordFlush(HKEY key) {
  commitSteps.push_back("flush " + RegistryName(key));
  return reinterpret_cast<LONG(WINAPI*)(HKEY)>(flushHook->original())(key);
}

BOOL WINAPI RecordWrite(HANDLE file, const void* bytes, DWORD size, DWORD* written,
                        OVERLAPPED* overlapped) {
  // The Committed record: a record's header and its change byte alone.
  if (size == RecordHeaderSize + 1 &&
      static_cast<const uint8_t*>(bytes)[RecordHeaderSize] == uint8_t(Change::Committed))
    commitSteps.push_back("committed");
  using Write = BOOL(WINAPI*)(HANDLE, const void*, DWORD, DWORD*, OVERLAPPED*);
  return reinterpret_cast<Write>(writeHook->original())(file, bytes, size, written, overlapped);
}

bool EndsWithNoCase(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         EqualsNoCase(text.c_str() + text.size() - end.size(), end.c_str());
}

}  // namespace

// The system writes the registry lazily (Wine 8 not at all on RegFlushKey, so the order is
// what can be seen here): every key the run wrote, one it made and one it replaced, is
// written to the disk before the commit is noted. After a power cut that follows the commit,
// nothing would give the product its registration back.
TEST_F(JournalTest, TheKeysARunWroteAreOnTheDiskBeforeItsCommit) {
  RegKey appPaths, game;
  ASSERT_TRUE(appPaths.Create(HKEY_LOCAL_MACHINE, AppPathsKey));
  ASSERT_TRUE(game.Create(appPaths.get(), ProductExeName));
  ASSERT_TRUE(game.SetText(nullptr, "C:\\Elsewhere\\Tavlo.exe"));
  game.Close();
  Journal journal;
  ASSERT_TRUE(journal.Begin(TestPlace()));
  ASSERT_TRUE(journal.WillWrite((kDest + "\\Tavlo.exe").c_str()));
  ASSERT_TRUE(WriteFileText(kDest + "\\Tavlo.exe", "this run"));
  for (const char* parent : {AppPathsKey, UninstallKey}) {
    const char* name = parent == AppPathsKey ? ProductExeName : ProductName;
    ASSERT_TRUE(journal.WillWriteKey(parent, name));
    RegKey parentKey, key;
    ASSERT_TRUE(parentKey.Open(HKEY_LOCAL_MACHINE, parent));
    ASSERT_TRUE(key.Create(parentKey.get(), name));
    ASSERT_TRUE(key.SetText("Written", "by the run"));
  }
  commitSteps.clear();
  ImportHook flush("advapi32.dll", "RegFlushKey", reinterpret_cast<void*>(RecordFlush));
  ImportHook write("kernel32.dll", "WriteFile", reinterpret_cast<void*>(RecordWrite));
  ASSERT_TRUE(flush.ok() && write.ok());
  flushHook = &flush;
  writeHook = &write;

  ASSERT_TRUE(journal.Commit());

  ASSERT_EQ(commitSteps.size(), 3u) << testing::PrintToString(commitSteps);
  EXPECT_TRUE(EndsWithNoCase(commitSteps[0], "\\App Paths\\Tavlo.exe")) << commitSteps[0];
  EXPECT_TRUE(EndsWithNoCase(commitSteps[1], "\\CurrentVersion\\Uninstall\\Tavlo"))
      << commitSteps[1];
  EXPECT_EQ(commitSteps[2], "committed");
}
