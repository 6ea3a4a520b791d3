// The wizard of a catalogue without licence and readme rows.
#include "setup/wizard/wizard.h"

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <thread>

#include "resources/ids.h"
#include "setup/state.h"
#include "tests/support/system.h"
#include "tests/support/wizard_driver.h"

TEST(WizardWithoutLicenceAndReadme, HasFivePagesAndNoReadmeOption) {
  StartFreshState();
  std::thread user([] {
    HWND sheet = wizard::WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    wizard::Press(sheet, PSBTN_NEXT);
    ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_DESTINATION));  // no licence page
    EXPECT_TRUE(wizard::WaitForButton(sheet, wizard::BackButton, true));
    for (int next : {IDD_PAGE_GROUP, IDD_PAGE_DESKTOP, IDD_PAGE_READY}) {
      wizard::Press(sheet, PSBTN_NEXT);
      ASSERT_TRUE(wizard::WaitForPage(sheet, next));
    }
    EXPECT_FALSE(wizard::PageControlVisible(sheet, IDC_READY_README));
    wizard::Press(sheet, PSBTN_FINISH);
  });
  bool finished = RunWizard(nullptr) == WizardEnd::Finish;
  user.join();
  EXPECT_TRUE(finished);
  EXPECT_EQ(setupState.readmeIndex, -1);
  EXPECT_FALSE(setupState.showReadme);
}
