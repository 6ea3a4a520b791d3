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
#include "tests/support/snapshot.h"
#include "tests/support/system.h"

namespace {

// What Setup uses for its folders, without the permissions of a destination.
bool MakeFolder(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }

const std::string kRoot = "C:\\JournalTest";
const std::string kDest = kRoot + "\\Tavlo";

JournalPlace TestPlace() {
  JournalPlace place;
  CopyText(place.path, (kRoot + "\\Place\\Journal.dat").c_str());
  place.flags = 0;
  return place;
}

class JournalTest : public testing::Test {
 protected:
  void SetUp() override {
    Clean();
    MakeDirectories(kDest);
    MakeDirectories(kRoot + "\\Place");
  }
  void TearDown() override { Clean(); }
  static void Clean() {
    DeleteTree(kRoot);
    DeleteKey(AppPathsKey, ProductExeName);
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

  RecoveryReport report = RecoverRun(place.path);

  EXPECT_EQ(report.outcome, RecoveryReport::Outcome::RolledBack);
  EXPECT_EQ(Differences(before, Take()), "");
  EXPECT_FALSE(DirectoryExists(kRoot + "\\Place"));
}

// Setup's own end of a run, either way, deletes the journal and the folder made for it.
TEST_F(JournalTest, ARunThatEndsTakesItsJournalWithIt) {
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "rolled back");
    MakeDirectories(kRoot + "\\Place");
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
    EXPECT_FALSE(DirectoryExists(kRoot + "\\Place"));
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
}
