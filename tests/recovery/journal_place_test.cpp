// The journal's place: who may change a journal for it to be acted on, and the folder made
// for each run and gone with it.
#include "recovery/journal_place.h"

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "common/owners.h"
#include "tests/support/files.h"
#include "tests/support/system.h"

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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sddl);
    LocalMemory descriptor;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(c.sddl, SDDL_REVISION_1,
                                                                     descriptor.out(), nullptr));
    EXPECT_EQ(OnlyAdministratorsCanChange(descriptor.get()), c.trusted);
  }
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
}

// Made for a run in the common application data folder, with the maker's folder when it was
// missing, and gone with the journal; a maker's folder that was there stays.
TEST(JournalPlace, IsMadeForARunAndGoesWithItsJournal) {
  char common[MAX_PATH];
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common)));
  const std::string maker = std::string(common) + "\\Quindle Software";
  DeleteTree(maker);
  for (bool makerThere : {false, true}) {
    SCOPED_TRACE(makerThere ? "the maker's folder there" : "nothing there");
    if (makerThere) MakeDirectories(maker);
    JournalPlace place;
    ASSERT_TRUE(MakeJournalPlace(place));
    EXPECT_EQ(std::string(place.path), maker + "\\Tavlo Setup\\Journal.dat");
    EXPECT_TRUE(DirectoryExists(maker + "\\Tavlo Setup"));
    char path[MAX_PATH];
    ASSERT_TRUE(JournalPath(path));
    EXPECT_EQ(std::string(path), place.path);
    Handle journal;
    ASSERT_TRUE(CreateJournalFile(place.path, journal));
    Handle second;
    EXPECT_FALSE(CreateJournalFile(place.path, second)) << "a journal is never replaced";
    journal.Reset(nullptr);
    // A second run's place, while the first's journal is there, is the same folder.
    JournalPlace again;
    ASSERT_TRUE(MakeJournalPlace(again));
    EXPECT_EQ(again.flags, 0);

    RemoveJournal(place.path, place.flags);
    EXPECT_FALSE(DirectoryExists(maker + "\\Tavlo Setup"));
    EXPECT_EQ(DirectoryExists(maker), makerThere);
  }
  DeleteTree(maker);
}
