// The built Setup.exe, run like a user runs it: a second process finds its windows, reads
// what they show and presses their buttons.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/exit_codes.h"
#include "common/owners.h"
#include "common/product.h"
#include "resources/ids.h"
#include "tests/flows/setup_run.h"
#include "tests/support/driver.h"
#include "tests/support/earlier_version.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/system.h"
#include "tests/support/wizard_driver.h"

namespace {

// The destination proposed when nothing is installed yet; the tests that cancel check afterwards
// that it was never created.
const std::string kDest = "C:\\Program Files\\Tavlo";
// Lies under C:\FlowTest, which Clean deletes before and after each test, so an earlier
// installation registered here never reaches the next test.
const std::string kEarlier = "C:\\FlowTest\\Games\\Tavlo";

// Builds the host path of a probe program, e.g. Probe("3_1") gives HostPath(PROBES_DIR +
// "/probe_3_1.exe"). The tests register such a probe as the earlier game's executable to make
// Setup show or skip its version warnings.
std::string Probe(const char* name) {
  return HostPath(std::string(PROBES_DIR) + "/probe_" + name + ".exe");
}

// Every call registers at the same directory, kEarlier, with only the executable differing, so the
// cases of one test share that place.
void InstallEarlierGame(const std::string& executable) { RegisterEarlierGame(kEarlier, executable); }

// Starts Setup.exe, walks to the destination page, reads the destination it proposes and
// cancels.
std::string ProposedDestination() {
  // Returns "(no wizard)" instead of asserting, so that the caller's EXPECT_EQ shows it in its
  // failure message beside the expected path.
  SetupRun setup;
  HWND sheet = wizard::WaitForSheet(setup.id());
  if (sheet == nullptr) return "(no wizard)";
  wizard::GoToDestination(sheet);
  // Read before cancelling, since the sheet and its page close with the cancel.
  std::string proposed = wizard::PageText(sheet, IDC_DESTINATION_DISPLAY);
  wizard::CancelAndExit(sheet, setup.id());
  EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
  return proposed;
}

// Formats a rectangle for failure messages, e.g. left 10, top 20, right 300, bottom 40 gives "(10,
// 20)-(300, 40)".
std::string Describe(const RECT& rect) {
  return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ")-(" +
         std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ")";
}

// Clean runs both before and after each test, so an installation or earlier game left by a failing
// test cannot change the destination or the warnings that the next test sees.
class ProgramFlow : public testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    RemoveInstalledProduct();
    DeleteTree("C:\\FlowTest");
  }
};

}  // namespace

// Without /S or /P, what is not ours is passed over as it always was.
TEST_F(ProgramFlow, CancelledAtOnceItInstallsNothingWhateverArgumentsItPassesOver) {
  // An empty line, stray dash options, an unterminated quote and a relative /D= path; each run
  // must exit before the next starts, and every one must open on the welcome page.
  for (const char* arguments : {"", "-S D=C:\\Elsewhere /X", "\"unterminated", "/D=relative"}) {
    SCOPED_TRACE(arguments);
    SetupRun setup(arguments);
    HWND sheet = wizard::WaitForSheet(setup.id());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(wizard::CurrentPage(sheet), IDD_PAGE_WELCOME);
    wizard::CancelAndExit(sheet, setup.id());
    EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
  }
  // Checked once after all four runs: none of them installed anything.
  EXPECT_FALSE(DirectoryExists(kDest));
  EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
}

TEST_F(ProgramFlow, AFirstInstallFromWelcomeToFinish) {
  {
    SetupRun setup;
    HWND sheet = wizard::WaitForSheet(setup.id());
    ASSERT_NE(sheet, nullptr);
    // Started as a user without administrator rights, Setup has handed its run to an elevated
    // process of its own, which shows the wizard; started with them, it shows it itself.
    EXPECT_EQ(RunOf(setup.id()).size(), DefaultRunAs() == RunAs::LimitedUser ? 2u : 1u);
    EXPECT_EQ(wizard::PageText(sheet, IDC_WELCOME_TEXT),
              "This installation program will install Tavlo version 3.0.57 on your computer."
              "\n\nTo avoid problems, please close all running applications before proceeding."
              "\n\nPress the Next button to start the installation. You can press the Cancel "
              "button now if you do not want to install Tavlo at this time.");
    // The welcome page is the first page, so Back must be disabled there.
    EXPECT_FALSE(wizard::ButtonEnabled(sheet, wizard::BackButton));

    wizard::Press(sheet, PSBTN_NEXT);
    ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_LICENSE));
    EXPECT_EQ(wizard::PageText(sheet, IDC_LICENSE_TEXT), ReadFileText(StandinPath("License.txt")));
    // Next follows the licence choice: disabled until Accept, enabled on Accept, disabled again on
    // Refuse. The final Accept is needed for the Next that follows. Each state is waited for
    // rather than read at once after the click.
    EXPECT_TRUE(wizard::WaitForButton(sheet, wizard::NextButton, false));
    wizard::Click(sheet, IDC_LICENSE_ACCEPT);
    EXPECT_TRUE(wizard::WaitForButton(sheet, wizard::NextButton, true));
    wizard::Click(sheet, IDC_LICENSE_REFUSE);
    EXPECT_TRUE(wizard::WaitForButton(sheet, wizard::NextButton, false));
    wizard::Click(sheet, IDC_LICENSE_ACCEPT);

    wizard::Press(sheet, PSBTN_NEXT);
    ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_DESTINATION));
    EXPECT_EQ(wizard::PageText(sheet, IDC_DESTINATION_DISPLAY), kDest);
    EXPECT_EQ(wizard::PageText(sheet, IDC_DESTINATION_TEXT),
              "Setup will install the Tavlo files in this directory.\n\nIf you want to install "
              "into a different directory, click Browse and select another directory.");

    wizard::Press(sheet, PSBTN_NEXT);
    ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_GROUP));
    EXPECT_EQ(wizard::PageText(sheet, IDC_GROUP_EDIT), "Tavlo");

    wizard::Press(sheet, PSBTN_NEXT);
    ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_DESKTOP));
    EXPECT_EQ(wizard::PageText(sheet, IDC_DESKTOP_TEXT),
              "Do you want a shortcut to Tavlo created on your desktop?");
    // Checked by default; CancelThenResumeKeepsThePageAndTheChoices unchecks it to show that a
    // choice survives Resume.
    EXPECT_TRUE(wizard::PageChecked(sheet, IDC_DESKTOP_CHECK));

    wizard::Press(sheet, PSBTN_NEXT);
    ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_READY));
    EXPECT_TRUE(wizard::PageChecked(sheet, IDC_READY_README));
    EXPECT_EQ(wizard::PageText(sheet, IDC_READY_START), "Start Tavlo after installation");
    EXPECT_TRUE(wizard::PageChecked(sheet, IDC_READY_START));
    // On the Ready page Finish is the button that starts the install, as the Press below relies
    // on.
    EXPECT_TRUE(wizard::ButtonEnabled(sheet, wizard::FinishButton));

    wizard::Press(sheet, PSBTN_FINISH);
    EXPECT_EQ(setup.WaitForExit(), 0);
  }
  // The readme and the game were opened, as the user: by the process the user started, which
  // handed its run over; close them as the user would. A Setup started with administrator
  // rights above the user's asks the desktop's shell to start them as the user, and Wine 8
  // has no such shell: there nothing starts (tests/flows/trust_flow_test.cpp).
  if (DefaultRunAs() == RunAs::LimitedUser) {
    // AnyProcess, because the game and the readme are started by the process the user launched,
    // not by the one setup.id() names. Posting WM_CLOSE closes them without waiting on them.
    HWND game = driver::WaitForWindow("TavloGame", "Tavlo 3.0.57", driver::AnyProcess);
    EXPECT_NE(game, nullptr);
    if (game != nullptr) PostMessageA(game, WM_CLOSE, 0, 0);
    HWND readme = driver::WaitForWindow("Notepad", nullptr, driver::AnyProcess);
    EXPECT_NE(readme, nullptr);
    if (readme != nullptr) PostMessageA(readme, WM_CLOSE, 0, 0);
  }

  EXPECT_EQ(ReadFileText(kDest + "\\Tavlo.exe"), ReadFileText(StandinPath("Tavlo.exe")));
  EXPECT_TRUE(FileExists(kDest + "\\Uninstall.dat"));
  EXPECT_TRUE(FileExists(SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Tavlo.lnk"));
  // The App Paths default value (nullptr name) must hold the full path of the installed game.
  EXPECT_EQ(RegistryText(AppPathsKey, "Tavlo.exe", nullptr), kDest + "\\Tavlo.exe");

  // A second run knows the installation and goes on without a warning.
  EXPECT_EQ(ProposedDestination(), kDest);
}

TEST_F(ProgramFlow, TheWizardIsTitledTavloInstallationOnEveryPage) {
  SetupRun setup;
  HWND sheet = wizard::WaitForSheet(setup.id());
  ASSERT_NE(sheet, nullptr);
  // WalkToReady calls the lambda once on each page with that page's id, so a wrong title names the
  // page it was seen on.
  ASSERT_TRUE(wizard::WalkToReady(sheet, [sheet](int id) {
    EXPECT_EQ(driver::Text(sheet), "Tavlo Installation") << "page " << id;
  }));
  wizard::CancelAndExit(sheet, setup.id());
  EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
}

// The pages are laid out in a larger font than the sheet's own: every control must still
// show whole, none cut off at the right or hidden below the buttons.
TEST_F(ProgramFlow, EveryPageShowsAllItsControlsWhole) {
  SetupRun setup;
  HWND sheet = wizard::WaitForSheet(setup.id());
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(wizard::WalkToReady(sheet, [sheet](int id) {
    // A control counts as whole only when its intersection with the visible area equals the
    // control itself: e.g. a control (10, 10)-(400, 30) in an area whose right edge is 380
    // intersects to (10, 10)-(380, 30), which is unequal, so the test fails.
    RECT area = wizard::VisiblePageArea(sheet);
    std::vector<wizard::PageControl> controls = wizard::PageControls(sheet);
    EXPECT_FALSE(controls.empty()) << "page " << id;
    for (const wizard::PageControl& control : controls) {
      RECT inside;
      IntersectRect(&inside, &control.rect, &area);
      EXPECT_TRUE(EqualRect(&inside, &control.rect))
          << "page " << id << ", control " << control.id << ": " << Describe(control.rect)
          << " outside " << Describe(area);
    }
  }));
  wizard::CancelAndExit(sheet, setup.id());
  EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
}

TEST_F(ProgramFlow, ProposesTheDirectoryOfAnEarlierInstallation) {
  // The earlier installation's directory must be proposed in place of kDest.
  InstallEarlierGame(StandinPath("Tavlo.exe"));
  EXPECT_EQ(ProposedDestination(), kEarlier);
}

TEST_F(ProgramFlow, CancelThenResumeKeepsThePageAndTheChoices) {
  SetupRun setup;
  HWND sheet = wizard::WaitForSheet(setup.id());
  ASSERT_NE(sheet, nullptr);
  wizard::GoToDestination(sheet);
  wizard::Press(sheet, PSBTN_NEXT);
  ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_GROUP));
  wizard::Press(sheet, PSBTN_NEXT);
  ASSERT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_DESKTOP));
  wizard::Click(sheet, IDC_DESKTOP_CHECK);
  // Waiting for the box to read unchecked makes sure the change was made before Cancel, so the
  // check after Resume tests what Resume kept.
  ASSERT_TRUE(wizard::WaitForCheck(sheet, IDC_DESKTOP_CHECK, false));

  wizard::Press(sheet, PSBTN_CANCEL);
  HWND question = driver::WaitForDialog("Tavlo Installation", IDC_CONFIRM_CANCEL_TEXT, setup.id());
  ASSERT_NE(question, nullptr);
  // In the cancel question IDC_WARNING_DEFAULT means Resume; in the newer-version warning the same
  // id means Exit Setup.
  driver::Press(question, IDC_WARNING_DEFAULT);  // Resume
  ASSERT_TRUE(driver::WaitForClose(question));
  EXPECT_EQ(wizard::CurrentPage(sheet), IDD_PAGE_DESKTOP);
  EXPECT_FALSE(wizard::PageChecked(sheet, IDC_DESKTOP_CHECK));

  wizard::CancelAndExit(sheet, setup.id());
  EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
  EXPECT_FALSE(DirectoryExists(kDest));
}

TEST_F(ProgramFlow, WarnsAboutANewerVersionAtEveryNext) {
  InstallEarlierGame(Probe("3_1"));
  {
    SetupRun setup;
    HWND sheet = wizard::WaitForSheet(setup.id());
    ASSERT_NE(sheet, nullptr);
    // Escape leaves the user on the welcome page; the next Next asks again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      wizard::Press(sheet, PSBTN_NEXT);
      HWND warning = driver::WaitForDialog("Tavlo Installation", IDC_DOWNGRADE_TEXT, setup.id());
      ASSERT_NE(warning, nullptr);
      driver::PressKey(warning, VK_ESCAPE);
      ASSERT_TRUE(driver::WaitForClose(warning));
      EXPECT_EQ(wizard::CurrentPage(sheet), IDD_PAGE_WELCOME);
    }
    wizard::Press(sheet, PSBTN_NEXT);
    HWND warning = driver::WaitForDialog("Tavlo Installation", IDC_DOWNGRADE_TEXT, setup.id());
    ASSERT_NE(warning, nullptr);
    // Continue moves on to the licence page, and the wizard is then cancelled.
    driver::Press(warning, IDC_WARNING_OTHER);  // Continue
    EXPECT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_LICENSE));
    wizard::CancelAndExit(sheet, setup.id());
    EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
  }
  // A new Setup warns again on its first Next; here the default button ends the program without
  // the wizard's own cancel.
  SetupRun setup;
  HWND sheet = wizard::WaitForSheet(setup.id());
  ASSERT_NE(sheet, nullptr);
  wizard::Press(sheet, PSBTN_NEXT);
  HWND warning = driver::WaitForDialog("Tavlo Installation", IDC_DOWNGRADE_TEXT, setup.id());
  ASSERT_NE(warning, nullptr);
  driver::Press(warning, IDC_WARNING_DEFAULT);  // Exit Setup ends the whole program
  EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
  EXPECT_FALSE(DirectoryExists(kDest));
}

TEST_F(ProgramFlow, WarnsAboutAnIncompatibleOldVersionOnly) {
  // Only the case with warns true must show the incompatible-version warning; the others must
  // reach the licence page directly after Next.
  const struct {
    const char* probe;
    bool warns;
  } cases[] = {{"1_5", true}, {"2_0", false}, {"0_0_0_1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.probe);
    // Each case registers its probe at kEarlier in turn, with no Clean between the cases.
    InstallEarlierGame(Probe(c.probe));
    SetupRun setup;
    HWND sheet = wizard::WaitForSheet(setup.id());
    ASSERT_NE(sheet, nullptr);
    wizard::Press(sheet, PSBTN_NEXT);
    if (c.warns) {
      HWND warning =
          driver::WaitForDialog("Tavlo Installation", IDC_INCOMPATIBLE_TEXT, setup.id());
      ASSERT_NE(warning, nullptr);
      driver::Press(warning, IDC_WARNING_OTHER);  // Continue
    }
    EXPECT_TRUE(wizard::WaitForPage(sheet, IDD_PAGE_LICENSE));
    wizard::CancelAndExit(sheet, setup.id());
    EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
  }
}

TEST_F(ProgramFlow, ACancelDuringTheCopyLeavesNothingBehind) {
  SetupRun setup;
  HWND sheet = wizard::WaitForSheet(setup.id());
  ASSERT_NE(sheet, nullptr);
  wizard::GoToDestination(sheet);
  // GoToDestination leaves the wizard on the destination page; these three Nexts reach Ready,
  // where Finish starts the copy.
  for (int page : {IDD_PAGE_GROUP, IDD_PAGE_DESKTOP, IDD_PAGE_READY}) {
    wizard::Press(sheet, PSBTN_NEXT);
    ASSERT_TRUE(wizard::WaitForPage(sheet, page));
  }
  wizard::Press(sheet, PSBTN_FINISH);
  // The progress dialog is found by its Cancel control; that Cancel asks the same question as the
  // wizard's, where IDC_WARNING_OTHER means Exit Setup.
  HWND progress = driver::WaitForDialog("Tavlo Installation", IDC_PROGRESS_CANCEL, setup.id());
  ASSERT_NE(progress, nullptr);
  driver::Press(progress, IDC_PROGRESS_CANCEL);
  HWND question = driver::WaitForDialog("Tavlo Installation", IDC_CONFIRM_CANCEL_TEXT, setup.id());
  ASSERT_NE(question, nullptr);
  driver::Press(question, IDC_WARNING_OTHER);  // Exit Setup
  EXPECT_EQ(setup.WaitForExit(), ExitUserCancelled);
  EXPECT_FALSE(DirectoryExists(kDest));
  EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
  EXPECT_FALSE(DirectoryExists(SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\Tavlo"));
  // Waits with a limit of 1000 and expects no game window in any process: a cancelled install must
  // not start the game.
  EXPECT_EQ(driver::WaitForWindow("TavloGame", nullptr, driver::AnyProcess, 1000), nullptr);
}
