// The journal's place: who may change a journal, or the folders it lies in, for it to be
// acted on; the folders and the run key made for each run and gone after it, whoever comes
// next after a kill; and what is refused rather than used.
#include "recovery/journal_place.h"

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/owners.h"
#include "recovery/recover.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/links.h"
#include "tests/support/system.h"

namespace {

const std::string kBase = "C:\\PlaceTest";
const std::string kMaker = kBase + "\\Quindle Software";
const std::string kFolder = kMaker + "\\Tavlo Setup";
const std::string kElsewhere = "C:\\PlaceTestElsewhere";
constexpr const char* kRunKey = "Software\\TavloPlaceTest";

JournalPlace TestPlace() {
  JournalPlace place;
  EXPECT_TRUE(JournalPlaceIn(kBase.c_str(), HKEY_LOCAL_MACHINE, kRunKey, place));
  return place;
}

bool RunKeyThere() {
  RegKey key;
  return key.OpenForReading(HKEY_LOCAL_MACHINE, kRunKey);
}

void ExpectTrust(bool (*rule)(PSECURITY_DESCRIPTOR), const char* sddl, bool trusted) {
  SCOPED_TRACE(sddl);
  LocalMemory descriptor;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1,
                                                                   descriptor.out(), nullptr));
  EXPECT_EQ(rule(descriptor.get()), trusted);
}

class JournalPlaceTest : public testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Remove(); }
  // As it was before, with the base folder that the common application data folder stands
  // for.
  static void Clean() {
    Remove();
    MakeDirectories(kBase);
  }
  static void Remove() {
    // Links first: a tree deleted through one would take the target's contents with it.
    RemoveLink(kFolder);
    RemoveLink(kMaker);
    DeleteTree(kBase);
    DeleteTree(kElsewhere);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRunKey);
  }
};

}  // namespace

TEST(JournalPlace, OnlyAJournalNobodyButAdministratorsCanChangeIsTrusted) {
  const struct {
    const char* sddl;
    bool trusted;
  } cases[] = {
      {"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true},  // as Setup makes it
      {"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)", true},  // users may read
      {"O:BAD:(A;;FA;;;BA)(D;;FA;;;WD)", true},             // a denial takes away only
      {"O:BAD:(A;;FA;;;BA)(A;OICIIO;FA;;;CO)", true},       // for what is made inside only
      {"O:BUD:(A;;FA;;;SY)(A;;FA;;;BA)", false},            // owned by the users
      {"O:BAD:(A;;FA;;;BA)(A;;FW;;;BU)", false},            // users may write
      {"O:BAD:(A;;FA;;;BA)(A;;0x2;;;AU)", false},           // add a file to the folder
      {"O:BAD:(A;;FA;;;BA)(A;;WD;;;WD)", false},            // change its permissions
      {"O:BAD:(A;;FA;;;BA)(A;;SD;;;IU)", false},            // delete it
      {"O:BAD:(A;;FA;;;BA)(A;;GA;;;WD)", false},            // everything, generically
      {"O:S-1-5-21-1-2-3-1001D:(A;;FA;;;BA)", false},       // owned by one user
  };
  for (const auto& c : cases) ExpectTrust(OnlyAdministratorsCanChange, c.sddl, c.trusted);
  // No list of permissions at all: everybody may do everything. (Made by hand: Wine reads
  // "D:NO_ACCESS_CONTROL" as an empty list, which lets nobody do anything.)
  SECURITY_DESCRIPTOR open;
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof administrators;
  ASSERT_TRUE(InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
  ASSERT_TRUE(SetSecurityDescriptorOwner(&open, administrators, FALSE));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
  EXPECT_FALSE(OnlyAdministratorsCanChange(&open));
  EXPECT_FALSE(OnlyAdministratorsCanRemoveFrom(&open));
}

// The maker's folder may be another product's, made with what the common application data
// folder passes on: users may add to it. What matters is that nobody else can take the
// journal's folder away from it, or it away: a user who could would hide a killed run's
// journal, or put another in its place.
TEST(JournalPlace, TheMakersFolderMustBeOneOnlyAdministratorsCanRemoveFrom) {
  const struct {
    const char* sddl;
    bool trusted;
  } cases[] = {
      // As a run makes it, and as the common application data folder passes it on to a
      // folder an administrator makes: users may read, and add files and folders.
      {"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)", true},
      {"O:BAD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIIOID;GA;;;CO)"
       "(A;OICIID;0x1200a9;;;BU)(A;CIID;DCLCRPCR;;;BU)",
       true},
      {"O:S-1-5-21-1-2-3-1001D:(A;;FA;;;BA)", false},     // made by one user, who owns it
      {"O:BAD:(A;;FA;;;BA)(A;;0x40;;;BU)", false},        // users may delete what it holds
      {"O:BAD:(A;;FA;;;BA)(A;;SD;;;BU)", false},          // rename or delete it
      {"O:BAD:(A;;FA;;;BA)(A;;WD;;;AU)", false},          // change its permissions
      {"O:BAD:(A;;FA;;;BA)(A;;WO;;;AU)", false},          // take it over
      {"O:BAD:(A;;FA;;;BA)(A;;GA;;;WD)", false},          // everything, generically
  };
  for (const auto& c : cases) ExpectTrust(OnlyAdministratorsCanRemoveFrom, c.sddl, c.trusted);
}

// Made for a run in the common application data folder, with the maker's folder when it was
// missing, and gone with the journal; a maker's folder that was there stays. The run key
// holds the run's id meanwhile, and goes too.
TEST(JournalPlace, IsMadeForARunAndGoesWithItsJournal) {
  JournalPlace place;
  ASSERT_TRUE(MachineJournalPlace(place));
  const std::string maker = SpecialFolder(CSIDL_COMMON_APPDATA) + "\\Quindle Software";
  EXPECT_EQ(std::string(place.path), maker + "\\Tavlo Setup\\Journal.dat");
  EXPECT_EQ(std::string(place.runKey), "Software\\Tavlo Setup");
  RemoveInstalledProduct();
  for (bool makerThere : {false, true}) {
    SCOPED_TRACE(makerThere ? "the maker's folder there" : "nothing there");
    if (makerThere) MakeDirectories(maker);
    const char* where = nullptr;
    ASSERT_EQ(MakeJournalPlace(place, where), PlaceFault::None);
    EXPECT_TRUE(DirectoryExists(maker + "\\Tavlo Setup"));
    EXPECT_TRUE(IsLastRuns(place, place.id));
    Handle journal;
    ASSERT_TRUE(CreateJournalFile(place.path, journal));
    Handle second;
    EXPECT_FALSE(CreateJournalFile(place.path, second)) << "a journal is never replaced";
    journal.Reset(nullptr);
    // Nor is its id, while it is there.
    JournalPlace again = place;
    EXPECT_EQ(MakeJournalPlace(again, where), PlaceFault::Failed);
    EXPECT_EQ(std::string(where), place.path);
    EXPECT_TRUE(IsLastRuns(place, place.id));

    RemoveJournal(place);
    EXPECT_FALSE(DirectoryExists(maker + "\\Tavlo Setup"));
    EXPECT_EQ(DirectoryExists(maker), makerThere);
    EXPECT_FALSE(KeyExists("Software", "Tavlo Setup"));
  }
  RemoveInstalledProduct();
}

// Each run's id is its own: the journal of the run before is no longer the last run's.
TEST_F(JournalPlaceTest, EachRunHasAnIdOfItsOwn) {
  JournalPlace first = TestPlace(), second = TestPlace();
  const char* where = nullptr;
  ASSERT_EQ(MakeJournalPlace(first, where), PlaceFault::None);
  ReleaseJournalPlace(first);
  EXPECT_FALSE(IsLastRuns(first, first.id)) << "no run: no journal is the last run's";
  ASSERT_EQ(MakeJournalPlace(second, where), PlaceFault::None);
  EXPECT_TRUE(IsLastRuns(second, second.id));
  EXPECT_FALSE(IsLastRuns(second, first.id));
  ReleaseJournalPlace(second);
}

// A file where a folder must be, or a folder that leads elsewhere: the run is refused, with
// the folder it concerns; nothing is made where a link leads, and what this run made is gone
// again.
TEST_F(JournalPlaceTest, AFileOrALinkInPlaceOfAFolderIsRefused) {
  const struct {
    const char* title;
    std::string file, link;  // what is put in the way
    PlaceFault fault;
    std::string where;
  } cases[] = {
      {"a file for the maker's folder", kMaker, "", PlaceFault::NotAFolder, kMaker},
      {"a file for the journal's folder", kFolder, "", PlaceFault::NotAFolder, kFolder},
      {"the maker's folder a link", "", kMaker, PlaceFault::Link, kMaker},
      {"the journal's folder a link", "", kFolder, PlaceFault::Link, kFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    MakeDirectories(kElsewhere);
    ASSERT_TRUE(WriteFileText(kElsewhere + "\\Keep.txt", "not Setup's"));
    if (!c.file.empty()) {
      MakeDirectories(c.file.substr(0, c.file.rfind('\\')));
      ASSERT_TRUE(WriteFileText(c.file, "a file"));
    } else {
      MakeDirectories(c.link.substr(0, c.link.rfind('\\')));
      if (!MakeLink(c.link, LinuxPath(kElsewhere)))
        GTEST_SKIP() << "the link is made with the Unix ln through Wine's drive Z:";
    }
    JournalPlace place = TestPlace();
    const char* where = nullptr;
    EXPECT_EQ(MakeJournalPlace(place, where), c.fault);
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(std::string(where), c.where);
    EXPECT_EQ(FolderNames(kElsewhere), std::vector<std::string>{"Keep.txt"});
    if (!c.file.empty()) {
      EXPECT_EQ(ReadFileText(c.file), "a file");
    }
    EXPECT_FALSE(RunKeyThere());
    // Nor does a start look through the link.
    EXPECT_EQ(RecoverRun(place).outcome, RecoveryReport::Outcome::None);
    EXPECT_EQ(FolderNames(kElsewhere), std::vector<std::string>{"Keep.txt"});
    Clean();
  }
}

// A run killed after it made the folders, before its journal or after the journal went: the
// empty folders are not left for good. Whoever comes next removes them, the maker's only when
// a run made it; one another product made, or that holds anything else, stays; one that
// holds a journal kept aside stays until that is gone.
TEST_F(JournalPlaceTest, FoldersLeftEmptyByAKillAreRemovedByWhoeverComesNext) {
  const struct {
    const char* title;
    bool makerThere;    // another product's, before the run
    std::string added;  // put into the maker's folder after the kill
    bool makerStays;
  } cases[] = {
      {"made by the run", false, "", false},
      {"another product's", true, "", true},
      {"made by the run, then used by another product", false, "\\Pellow\\", true},
      {"made by the run, a user's file put in it", false, "\\Notes.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.makerThere) MakeDirectories(kMaker);
    JournalPlace place = TestPlace();
    const char* where = nullptr;
    ASSERT_EQ(MakeJournalPlace(place, where), PlaceFault::None);
    // Killed here.
    if (!c.added.empty() && c.added.back() == '\\') {
      MakeDirectories(kMaker + c.added);
    } else if (!c.added.empty()) {
      ASSERT_TRUE(WriteFileText(kMaker + c.added, "the user's"));
    }

    EXPECT_EQ(RecoverRun(TestPlace()).outcome, RecoveryReport::Outcome::None);

    EXPECT_FALSE(DirectoryExists(kFolder));
    EXPECT_EQ(DirectoryExists(kMaker), c.makerStays);
    EXPECT_FALSE(RunKeyThere()) << "the run key says nothing more";
    // Once it held another's, it is never taken for the run's again.
    if (!c.added.empty()) {
      DeleteTree(kMaker + c.added);
      ReleaseJournalPlace(TestPlace());
      EXPECT_TRUE(DirectoryExists(kMaker));
    }
    Clean();
  }
}

// A journal kept aside keeps the folders; once someone deletes it, the next start removes
// the folders the run made.
TEST_F(JournalPlaceTest, FoldersHoldingAKeptJournalGoOnceItIsDeleted) {
  JournalPlace place = TestPlace();
  const char* where = nullptr;
  ASSERT_EQ(MakeJournalPlace(place, where), PlaceFault::None);
  ASSERT_TRUE(WriteFileText(kFolder + "\\Journal (damaged 1).dat", "kept"));
  ReleaseJournalPlace(place);
  EXPECT_TRUE(DirectoryExists(kFolder));
  EXPECT_TRUE(RunKeyThere()) << "it still says who made the maker's folder";

  ASSERT_TRUE(DeleteFileA((kFolder + "\\Journal (damaged 1).dat").c_str()));
  EXPECT_EQ(RecoverRun(place).outcome, RecoveryReport::Outcome::None);
  EXPECT_FALSE(DirectoryExists(kMaker));
  EXPECT_FALSE(RunKeyThere());
}
