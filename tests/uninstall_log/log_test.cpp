// The uninstall log against real files, folders and registry keys of the Wine prefix.
#include "uninstall_log/log.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "setup/state.h"
#include "tests/support/files.h"
#include "tests/support/system.h"

namespace {

// Every test's files and folders lie under this folder, so Clean removes them all with one
// DeleteTree; it also sits above kDest, which lets the rollback test record a folder that holds
// the destination.
const std::string kRoot = "C:\\LogTest";
const std::string kDest = kRoot + "\\Tavlo";

class LogTest : public testing::Test {
 protected:
  // Clean runs before each test as well as after, so nothing left by an aborted run makes
  // Uninstall.dat or a key exist already; the destination is then created because Commit writes
  // nothing into a missing folder, as the last test shows.
  void SetUp() override {
    ResetSetupState();
    Clean();
    // The log finds Uninstall.dat through setupState.destinationDir, so this must be set before
    // any Log is constructed.
    CopyText(setupState.destinationDir, kDest.c_str());
    MakeDirectories(kDest);
  }
  void TearDown() override { Clean(); }
  static void Clean() {
    DeleteTree(kRoot);
    // Both keys are created under HKEY_LOCAL_MACHINE by the rollback test and must not carry over
    // into the next test.
    DeleteKey(AppPathsKey, "Tavlo.exe");
    DeleteKey(UninstallKey, "Tavlo");
  }
  static std::string DatPath() { return kDest + "\\Uninstall.dat"; }
};

}  // namespace

// Record returns true only for an entry it has not seen yet; Commit writes the entries grouped by
// tag in the order APPNAME, FILE, FOLDER, APPKEY, UNINSTKEY, and within a tag in recording order,
// whatever the order of the calls.
TEST_F(LogTest, FirstInstallationWritesEveryEntryOnceGroupedByTag) {
  Log log;
  EXPECT_TRUE(log.Record(TagAppName, "Tavlo"));
  // In the order an install records them: folders as the extraction meets them, the same
  // destination once per file, the keys between files and shortcuts.
  EXPECT_TRUE(log.Record(TagFolder, kDest.c_str()));
  EXPECT_TRUE(log.Record(TagFile, (kDest + "\\Tavlo.exe").c_str()));
  EXPECT_TRUE(log.Record(TagFolder, (kDest + "\\Cardsets").c_str()));
  EXPECT_FALSE(log.Record(TagFolder, kDest.c_str()));
  // RecordPath joins the folder and the relative name, giving kDest plus "\\Cardsets\\Dutch.png"
  // as in the expected file.
  log.RecordPath(TagFile, kDest.c_str(), "Cardsets\\Dutch.png");
  EXPECT_TRUE(log.Record(TagUninstKey, "Tavlo"));
  log.RecordPath(TagFile, kDest.c_str(), "Tavlo.dat");
  EXPECT_TRUE(log.Record(TagAppKey, "Tavlo.exe"));
  // Letter case aside, the same entry: recorded once.
  EXPECT_FALSE(log.Record("file", "c:\\logtest\\TAVLO\\tavlo.EXE"));
  EXPECT_FALSE(log.Record(TagAppKey, "TAVLO.EXE"));
  log.Commit();

  EXPECT_EQ(ReadFileText(DatPath()), UninstallDat({{"APPNAME", "Tavlo"},
                                          {"FILE", kDest + "\\Tavlo.exe"},
                                          {"FILE", kDest + "\\Cardsets\\Dutch.png"},
                                          {"FILE", kDest + "\\Tavlo.dat"},
                                          {"FOLDER", kDest},
                                          {"FOLDER", kDest + "\\Cardsets"},
                                          {"APPKEY", "Tavlo.exe"},
                                          {"UNINSTKEY", "Tavlo"}}));
}

// The constructor reads the existing Uninstall.dat, so its entries count as already recorded:
// APPNAME and Tavlo.exe, the latter differing only in case, return false.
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
  log.Commit();

  // The earlier entries keep their own order, with FILE Old.txt still after APPKEY; only the new
  // entries are appended, grouped by tag.
  UninstallEntries expected = earlier;
  expected.insert(expected.end(), {{"FILE", kDest + "\\Sounds\\Deal.wav"},
                                   {"FOLDER", kDest + "\\Sounds"},
                                   {"UNINSTKEY", "Tavlo"}});
  EXPECT_EQ(ReadFileText(DatPath()), UninstallDat(expected));
}

TEST_F(LogTest, RollbackUndoesThisRunOnlyAndLeavesUninstallDatAlone) {
  // An earlier installation recorded Old.txt and the destination.
  const std::string earlierDat = UninstallDat({{"FILE", kDest + "\\Old.txt"}, {"FOLDER", kDest}});
  ASSERT_TRUE(WriteFileText(DatPath(), earlierDat));
  ASSERT_TRUE(WriteFileText(kDest + "\\Old.txt", "earlier"));
  const std::string deep = kDest + "\\Cardsets\\Large";
  MakeDirectories(deep);
  MakeDirectories(kDest + "\\Sounds");
  ASSERT_TRUE(WriteFileText(kDest + "\\Sounds\\Mine.wav", "the user's own file"));
  RegKey appPaths, game, uninstall, product;
  ASSERT_TRUE(appPaths.Create(HKEY_LOCAL_MACHINE, AppPathsKey));
  ASSERT_TRUE(game.Create(appPaths.get(), "Tavlo.exe"));
  ASSERT_TRUE(uninstall.Create(HKEY_LOCAL_MACHINE, UninstallKey));
  ASSERT_TRUE(product.Create(uninstall.get(), "Tavlo"));
  game.Close();
  product.Close();

  Log log;
  // Folders are recorded parent first, kRoot included; the rollback removes a recorded folder only
  // when it is empty, deepest first, so kDest and kRoot stay because Uninstall.dat and Old.txt
  // remain inside.
  for (const std::string& folder :
       {kRoot, kDest, kDest + "\\Cardsets", deep, kDest + "\\Sounds"})
    log.Record(TagFolder, folder.c_str());
  // Old.txt is rewritten in this run, but Record finds it in the earlier Uninstall.dat, so it
  // counts as the earlier installation's and the rollback leaves it.
  for (const std::string& file : {deep + "\\Ace.png", kDest + "\\Old.txt", kDest + "\\New.txt"}) {
    ASSERT_TRUE(WriteFileText(file, "this run"));
    log.Record(TagFile, file.c_str());
  }
  log.Record(TagAppKey, "Tavlo.exe");
  log.Record(TagUninstKey, "Tavlo");
  log.Rollback();

  EXPECT_FALSE(FileExists(deep + "\\Ace.png"));
  EXPECT_FALSE(FileExists(kDest + "\\New.txt"));
  EXPECT_FALSE(DirectoryExists(deep));                // emptied, then removed deepest first
  EXPECT_FALSE(DirectoryExists(kDest + "\\Cardsets"));
  EXPECT_TRUE(FileExists(kDest + "\\Sounds\\Mine.wav"));  // not empty: stays
  EXPECT_TRUE(FileExists(kDest + "\\Old.txt"));       // the earlier record's, though overwritten
  EXPECT_TRUE(DirectoryExists(kDest));
  // The rollback leaves Uninstall.dat exactly as it was: none of this run's entries are added and
  // the file is not removed.
  EXPECT_EQ(ReadFileText(DatPath()), earlierDat);
  // This run recorded two keys, and the test expects only the App Paths one to be gone.
  EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
  EXPECT_TRUE(KeyExists(UninstallKey, "Tavlo"));
}

// The entries read at construction outlive the file: Commit writes them with this run's B.txt,
// regrouped by tag, while OTHER, which was only in the file, is lost.
TEST_F(LogTest, CommitAfterTheFileWasDeletedMidRunWritesTheKnownEntriesGroupedByTag) {
  ASSERT_TRUE(WriteFileText(DatPath(), UninstallDat({{"FILE", kDest + "\\A.txt"},
                                            {"OTHER", "lost with the file"},
                                            {"APPNAME", "Tavlo"}})));
  Log log;
  log.Record(TagFile, (kDest + "\\B.txt").c_str());
  ASSERT_TRUE(DeleteFileA(DatPath().c_str()));
  log.Commit();
  EXPECT_EQ(ReadFileText(DatPath()), UninstallDat({{"APPNAME", "Tavlo"},
                                          {"FILE", kDest + "\\A.txt"},
                                          {"FILE", kDest + "\\B.txt"}}));
}

// A file written elsewhere: LF line ends, a lower-case root, elements this program never
// writes. Nothing of it is lost, and the root is written as UNINSTALL again.
TEST_F(LogTest, CommitKeepsForeignElementsOfAnExistingFile) {
  // CLASSKEY Tavlo.Game already exists, so recording "tavlo.game" adds nothing; only B.txt is
  // appended, after the file's own elements, which keep their order and their case.
  ASSERT_TRUE(WriteFileText(DatPath(),
                            "<?xml version=\"1.0\"?>\n<uninstall>\n  <FILE>C:\\A.txt</FILE>\n"
                            "  <OTHER>kept</OTHER>\n  <CLASSKEY>Tavlo.Game</CLASSKEY>\n"
                            "</uninstall>\n"));
  Log log;
  log.Record(TagFile, "C:\\B.txt");
  log.Record(TagClassKey, "tavlo.game");
  log.Commit();
  EXPECT_EQ(ReadFileText(DatPath()), UninstallDat({{"FILE", "C:\\A.txt"},
                                          {"OTHER", "kept"},
                                          {"CLASSKEY", "Tavlo.Game"},
                                          {"FILE", "C:\\B.txt"}}));
}

// Only the destination differs from the fixture's, and Commit must not create it.
TEST_F(LogTest, CommitIntoAMissingDirectoryWritesNothing) {
  CopyText(setupState.destinationDir, (kRoot + "\\Missing").c_str());
  Log log;
  log.Record(TagFile, "C:\\B.txt");
  log.Commit();
  EXPECT_FALSE(DirectoryExists(kRoot + "\\Missing"));
}
