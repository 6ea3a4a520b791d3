// The four questions, shown from their templates in this test program and answered from a
// second thread the way a user answers them.
#include "setup/wizard/warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "common/text.h"
#include "resources/ids.h"
#include "setup/state.h"
#include "tests/support/driver.h"

namespace {

constexpr const char* Caption = "Tavlo Installation";
constexpr int IconControl = 0xFFFF;  // the icon's id -1, as the dialog manager reads it

enum class ButtonSeven { NothingMore, ResetsDirectory, ExitsSetup };

struct Dialog {
  const char* name;
  bool (*show)(HWND owner);
  int textControl;
  const char* text;  // with %3 = 3.0.12 and %4 = C:\Games\Tavlo
  const char* button7;
  const char* button6;
  ButtonSeven onButton7;
};

const Dialog Dialogs[] = {
    {"ConfirmCancel", ConfirmCancel, IDC_CONFIRM_CANCEL_TEXT,
     "Setup is not complete. If you quit the Setup program now, Tavlo will not be installed."
     "\n\nYou may run the setup program at a later time to complete the installation.\n\n"
     "To continue installing, click Resume. To quit the Setup program, click Exit Setup.",
     "Resume", "Exit Setup", ButtonSeven::NothingMore},
    {"WarnOtherDirectory", WarnOtherDirectory, IDC_OTHER_DIRECTORY_TEXT,
     "Setup found an earlier installation of Tavlo (version 3.0.12) currently installed in:\n"
     "C:\\Games\\Tavlo\n\nYou are strongly advised to install the new version of Tavlo in the "
     "same directory.\n\nClick Reset directory to reset the directory to the advised value, "
     "or click Continue to accept the different directory.",
     "Reset directory", "Continue", ButtonSeven::ResetsDirectory},
    {"WarnDowngrade", WarnDowngrade, IDC_DOWNGRADE_TEXT,
     "Setup found that you have already installed Tavlo version 3.0.12 on your computer.\n\n"
     "If you really want to downgrade to version 3.0.57 (the version Setup will install now), "
     "you are strongly advised to uninstall the current version of Tavlo first.\n\nClick Exit "
     "Setup to exit Setup now (recommended), or click Continue to continue with this "
     "installation.",
     "Exit Setup", "Continue", ButtonSeven::ExitsSetup},
    {"WarnIncompatible", WarnIncompatible, IDC_INCOMPATIBLE_TEXT,
     "Setup found that you have already installed Tavlo version 3.0.12 on your computer.\n\n"
     "This new installation of Tavlo 3.0.57 will not be fully compatable with that old "
     "version. Therefore you are strongly advised to uninstall the current version of Tavlo "
     "first.\n\nClick Exit Setup to exit Setup now (recommended) so you can uninstall Tavlo "
     "3.0.12. Or click Continue to continue with this installation.",
     "Exit Setup", "Continue", ButtonSeven::ExitsSetup},
};

enum class Answer { Enter, Escape, CloseBox, Button6 };

struct Shown {
  bool seen = false;
  std::string caption, text, button7, button6;
  bool questionIcon = false;
};

void Give(HWND dialog, Answer answer) {
  switch (answer) {
    case Answer::Enter: driver::PressKey(dialog, VK_RETURN); break;
    case Answer::Escape: driver::PressKey(dialog, VK_ESCAPE); break;
    case Answer::CloseBox: driver::Close(dialog); break;
    case Answer::Button6: driver::Press(dialog, IDC_WARNING_OTHER); break;
  }
}

// Shows the dialog with owner and answers it from a second thread; records what it showed.
// A dialog that cannot be found by its expanded caption is closed anyway, so that a failing
// case does not leave the test waiting in the modal loop.
bool ShowAndAnswer(const Dialog& dialog, HWND owner, Answer answer, Shown& shown) {
  std::thread user([&] {
    HWND window = driver::WaitForDialog(Caption, dialog.textControl);
    if (window == nullptr) {
      driver::Close(driver::WaitForWindow(driver::DialogClass, nullptr, 0, 1000));
      return;
    }
    shown.seen = true;
    shown.caption = driver::Text(window);
    shown.text = driver::ControlText(window, dialog.textControl);
    shown.button7 = driver::ControlText(window, IDC_WARNING_DEFAULT);
    shown.button6 = driver::ControlText(window, IDC_WARNING_OTHER);
    HICON icon = HICON(SendDlgItemMessageA(window, IconControl, STM_GETICON, 0, 0));
    shown.questionIcon = icon != nullptr && icon == LoadIconA(nullptr, IDI_QUESTION);
    Give(window, answer);
  });
  bool result = dialog.show(owner);
  user.join();
  return result;
}

// Takes the quit request off this thread's queue; true when there was one, with code 0.
bool TakeQuitRequest() {
  MSG message;
  return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && message.wParam == 0;
}

// A run with an earlier installation 3.0.12 in C:\Games\Tavlo and another destination
// chosen, and a window standing in for the destination page with its display 232.
class WarningDialogs : public ::testing::Test {
 protected:
  void SetUp() override { StartRun(); }
  void TearDown() override { EndRun(); }

  void StartRun() {
    ResetSetupState();
    setupState.instance = GetModuleHandleA(nullptr);
    CopyText(setupState.installedVersionText, "3.0.12");
    CopyText(setupState.installedDir, "C:\\Games\\Tavlo");
    CopyText(setupState.destinationDir, ChosenDir);
    page_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                            nullptr, nullptr);
    CreateWindowExA(0, "STATIC", ChosenDir, WS_CHILD, 0, 0, 300, 20, page_,
                    reinterpret_cast<HMENU>(INT_PTR(IDC_DESTINATION_DISPLAY)), nullptr,
                    nullptr);
  }
  void EndRun() {
    DestroyWindow(page_);
    page_ = nullptr;
    TakeQuitRequest();  // never leave one for the next dialogs
  }

  static constexpr const char* ChosenDir = "D:\\Elsewhere\\Tavlo";
  HWND page_ = nullptr;
};

}  // namespace

TEST_F(WarningDialogs, ShowTheirTextsExpandedWithTheQuestionIcon) {
  for (const Dialog& dialog : Dialogs) {
    SCOPED_TRACE(dialog.name);
    Shown shown;
    ShowAndAnswer(dialog, page_, Answer::Escape, shown);
    ASSERT_TRUE(shown.seen);
    EXPECT_EQ(shown.caption, Caption);
    EXPECT_EQ(shown.text, dialog.text);
    EXPECT_EQ(shown.button7, dialog.button7);
    EXPECT_EQ(shown.button6, dialog.button6);
    EXPECT_TRUE(shown.questionIcon);
  }
}

// Enter chooses the default button 7 and its action; button 6 answers true; Escape and the
// close box answer false and change nothing.
TEST_F(WarningDialogs, AnswerAndActAsTheButtonChosen) {
  const struct {
    Answer answer;
    const char* name;
  } answers[] = {{Answer::Enter, "Enter"},
                 {Answer::Button6, "button 6"},
                 {Answer::Escape, "Escape"},
                 {Answer::CloseBox, "close box"}};
  for (const Dialog& dialog : Dialogs) {
    for (const auto& a : answers) {
      SCOPED_TRACE(std::string(dialog.name) + ", " + a.name);
      EndRun();
      StartRun();
      Shown shown;
      bool result = ShowAndAnswer(dialog, page_, a.answer, shown);
      ASSERT_TRUE(shown.seen);
      bool seven = a.answer == Answer::Enter;
      bool reset = seven && dialog.onButton7 == ButtonSeven::ResetsDirectory;
      const char* destination = reset ? "C:\\Games\\Tavlo" : ChosenDir;
      EXPECT_EQ(result, a.answer == Answer::Button6);
      EXPECT_STREQ(setupState.destinationDir, destination);
      EXPECT_EQ(driver::ControlText(page_, IDC_DESTINATION_DISPLAY), destination);
      EXPECT_EQ(TakeQuitRequest(), seven && dialog.onButton7 == ButtonSeven::ExitsSetup);
    }
  }
}

// The version warnings are shown from inside the wizard's message loop; Exit Setup must end
// that loop, with code 0, once the dialog is gone.
TEST_F(WarningDialogs, ExitSetupEndsTheRunningMessageLoop) {
  for (const Dialog& dialog : Dialogs) {
    if (dialog.onButton7 != ButtonSeven::ExitsSetup) continue;
    SCOPED_TRACE(dialog.name);
    Shown shown;
    bool result = true;
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    // Only a loop that the quit request failed to end meets this timer.
    UINT_PTR stillRunning = SetTimer(nullptr, 0, 30000, nullptr);
    MSG message;
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
      if (message.message == WM_APP) result = ShowAndAnswer(dialog, page_, Answer::Enter, shown);
      if (message.message == WM_TIMER && message.wParam == stillRunning) break;
      DispatchMessageA(&message);
    }
    KillTimer(nullptr, stillRunning);
    EXPECT_TRUE(shown.seen);
    EXPECT_FALSE(result);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(message.wParam, 0u);
  }
}
