// The wizard run in this test program, on its main thread, and worked from a second thread
// like a user: for the flows that need a state no user can set up through the windows
// alone (a destination chosen elsewhere, a small volume).
#include "setup/wizard/wizard.h"

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "common/text.h"
#include "resources/ids.h"
#include "setup/catalogue.h"
#include "setup/state.h"
#include "setup/wizard/group_name.h"
#include "setup/wizard/warnings.h"
#include "tests/support/driver.h"
#include "tests/support/system.h"
#include "tests/support/wizard_driver.h"

namespace {

// Runs the wizard here while drive works it from another thread. True after Finish.
bool RunDriven(const std::function<void(HWND sheet)>& drive) {
  std::thread user([&drive] {
    HWND sheet = wizard::WaitForSheet();
    if (sheet != nullptr) drive(sheet);
  });
  bool finished = RunWizard(nullptr) == WizardEnd::Finish;
  user.join();
  return finished;
}

class WizardFlow : public testing::Test {
 protected:
  void SetUp() override {
    StartFreshState();
  }
};

}  // namespace

TEST_F(WizardFlow, ADestinationOtherThanTheEarlierOneWarnsAndCanBeReset) {
  setupState.earlierInstalled = true;
  setupState.installedVersionMS = 0x00030000;
  CopyText(setupState.installedVersionText, "3.0.12");
  CopyText(setupState.installedDir, "C:\\Games\\Tavlo");
  CopyText(setupState.destinationDir, "C:\\Elsewhere\\Tavlo");  // as if browsed to
  bool finished = RunDriven([](HWND sheet) {
    wizard::GoToDestination(sheet);
    wizard::Press(sheet, PSBTN_NEXT);
    HWND warning = driver::WaitForDialog("Tavlo Installation", IDC_OTHER_DIRECTORY_TEXT);
    ASSERT_NE(warning, nullptr);
    EXPECT_NE(driver::ControlText(warning, IDC_OTHER_DIRECTORY_TEXT).find("(version 3.0.12)"),
              std::string::npos);
    driver::Press(warning, IDC_WARNING_DEFAULT);  // Reset directory
    ASSERT_TRUE(driver::WaitForClose(warning));
    EXPECT_EQ(wizard::CurrentPage(sheet), IDD_PAGE_DESTINATION);
    EXPECT_EQ(wizard::PageText(sheet, IDC_DESTINATION_DISPLAY), "C:\\Games\\Tavlo");
    // Now the same directory: the next Next goes straight on.
    wizard::Press(sheet, PSBTN_NEXT);
    EXPECT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_GROUP));
    wizard::CancelAndExit(sheet);
  });
  EXPECT_FALSE(finished);
  EXPECT_STREQ(setupState.destinationDir, "C:\\Games\\Tavlo");
}

TEST_F(WizardFlow, LetterCaseAloneIsNoOtherDirectory) {
  setupState.earlierInstalled = true;
  setupState.installedVersionMS = 0x00030000;
  CopyText(setupState.installedDir, "C:\\Games\\Tavlo");
  CopyText(setupState.destinationDir, "c:\\GAMES\\tavlo");
  RunDriven([](HWND sheet) {
    wizard::GoToDestination(sheet);
    wizard::Press(sheet, PSBTN_NEXT);
    EXPECT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_GROUP));
    EXPECT_EQ(driver::WaitForDialog("Tavlo Installation", IDC_OTHER_DIRECTORY_TEXT, 0, 500),
              nullptr);
    wizard::CancelAndExit(sheet);
  });
}

// scripts/test maps drive S: to a volume of 2 MB, smaller than the installation.
TEST_F(WizardFlow, ShortOfSpaceAsksAndGoesOnOnlyOnYes) {
  if (GetDriveTypeA("S:\\") == DRIVE_NO_ROOT_DIR)
    GTEST_SKIP() << "no small volume as drive S: (scripts/test mounts one when it may)";
  EstimateInstallSize();
  CopyText(setupState.destinationDir, "S:\\Tavlo");
  RunDriven([](HWND sheet) {
    wizard::GoToDestination(sheet);
    const int answers[] = {IDNO, IDYES};
    for (int answer : answers) {
      wizard::Press(sheet, PSBTN_NEXT);
      HWND box = driver::WaitForDialog("Tavlo Installation", driver::MessageBoxTextId);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(driver::ControlText(box, driver::MessageBoxTextId),
                "There will be not enough free disk space on the selected volume for all the "
                "files.\n\nDo yo want to continue anyway?");
      driver::Press(box, answer);
      ASSERT_TRUE(driver::WaitForClose(box));
      if (answer == IDNO) {
        EXPECT_EQ(wizard::CurrentPage(sheet), IDD_PAGE_DESTINATION);
      }
    }
    EXPECT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_GROUP));
    wizard::CancelAndExit(sheet);
  });
}

// A destination too long for the installation's paths, as a Browse into a deep folder gives
// it, is told about before a file is copied, and the user stays on the page; one of the
// longest length allowed goes on.
TEST_F(WizardFlow, ADestinationTooLongForTheInstallationKeepsTheUserOnThePage) {
  const std::string longest = "C:\\" + std::string(LongestDestination() - 3, 'd');
  char expected[256];
  DestinationTooLongText(expected, sizeof expected);
  EXPECT_NE(std::string(expected).find(std::to_string(LongestDestination()) + " characters"),
            std::string::npos) << expected;
  CopyText(setupState.destinationDir, (longest + "d").c_str());
  bool finished = RunDriven([&expected](HWND sheet) {
    wizard::GoToDestination(sheet);
    wizard::Press(sheet, PSBTN_NEXT);
    HWND box = driver::WaitForDialog("Tavlo Installation", driver::MessageBoxTextId);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(driver::ControlText(box, driver::MessageBoxTextId), expected);
    driver::Press(box, IDOK);
    ASSERT_TRUE(driver::WaitForClose(box));
    EXPECT_EQ(wizard::CurrentPage(sheet), IDD_PAGE_DESTINATION);
    wizard::CancelAndExit(sheet);
  });
  EXPECT_FALSE(finished);

  CopyText(setupState.destinationDir, longest.c_str());
  RunDriven([](HWND sheet) {
    wizard::GoToDestination(sheet);
    wizard::Press(sheet, PSBTN_NEXT);
    EXPECT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_GROUP));
    wizard::CancelAndExit(sheet);
  });
}

TEST_F(WizardFlow, AGroupNameIsKeptToItsFirst258Characters) {
  std::string typed(300, 'g');
  bool finished = RunDriven([&typed](HWND sheet) {
    wizard::GoToDestination(sheet);
    wizard::Press(sheet, PSBTN_NEXT);
    ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_GROUP));
    HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    SetDlgItemTextA(page, IDC_GROUP_EDIT, typed.c_str());
    for (int next : {IDD_PAGE_DESKTOP, IDD_PAGE_READY}) {
      wizard::Press(sheet, PSBTN_NEXT);
      ASSERT_TRUE(wizard::WaitForPage(sheet, next));
    }
    wizard::Click(sheet, IDC_READY_README);  // off
    wizard::Press(sheet, PSBTN_FINISH);
  });
  EXPECT_TRUE(finished);
  EXPECT_EQ(std::string(setupState.programGroup), typed.substr(0, 258));
  EXPECT_FALSE(setupState.showReadme);
  EXPECT_TRUE(setupState.startGame);
  EXPECT_TRUE(setupState.desktopShortcut);
}

TEST_F(WizardFlow, AGroupNameOutsideTheProgramsFolderOrNoFolderNameKeepsTheUserOnThePage) {
  const struct {
    const char* name;
    GroupNameFault fault;
  } refused[] = {
      {"..\\..\\Startup", GroupNameFault::OutsideProgramsFolder},
      {"C:\\Games", GroupNameFault::OutsideProgramsFolder},
      {"Tavlo: the game", GroupNameFault::ForbiddenCharacter},
      {"Games\\NUL", GroupNameFault::ReservedName},
      {"Games\\NUL ", GroupNameFault::ReservedName},  // the device, once the space goes
      {"Games\\nul .txt", GroupNameFault::ReservedName},
  };
  bool finished = RunDriven([&refused](HWND sheet) {
    wizard::GoToDestination(sheet);
    wizard::Press(sheet, PSBTN_NEXT);
    ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_GROUP));
    for (const auto& c : refused) {
      SCOPED_TRACE(c.name);
      wizard::SetPageText(sheet, IDC_GROUP_EDIT, c.name);
      wizard::Press(sheet, PSBTN_NEXT);
      HWND box = driver::WaitForDialog("Tavlo Installation", driver::MessageBoxTextId);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(driver::ControlText(box, driver::MessageBoxTextId), GroupNameMessage(c.fault));
      driver::Press(box, IDOK);
      ASSERT_TRUE(driver::WaitForClose(box));
      EXPECT_EQ(wizard::CurrentPage(sheet), IDD_PAGE_GROUP);
      EXPECT_STREQ(setupState.programGroup, "Tavlo");
    }
    // Sub-folders are allowed, under the names Windows gives them, which the page then
    // shows.
    wizard::SetPageText(sheet, IDC_GROUP_EDIT, "Games\\\\Cards\\Tavlo. ");
    wizard::Press(sheet, PSBTN_NEXT);
    ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_DESKTOP));
    wizard::Press(sheet, PSBTN_BACK);
    ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_GROUP));
    EXPECT_EQ(wizard::PageText(sheet, IDC_GROUP_EDIT), "Games\\Cards\\Tavlo");
    wizard::Press(sheet, PSBTN_NEXT);
    ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_DESKTOP));
    wizard::Press(sheet, PSBTN_NEXT);
    ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_READY));
    wizard::Press(sheet, PSBTN_FINISH);
  });
  EXPECT_TRUE(finished);
  EXPECT_STREQ(setupState.programGroup, "Games\\Cards\\Tavlo");
}
