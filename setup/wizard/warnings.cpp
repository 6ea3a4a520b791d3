#include "setup/wizard/warnings.h"

#include <cstring>

#include "common/product.h"
#include "common/run_log.h"
#include "common/text.h"
#include "resources/ids.h"
#include "setup/catalogue.h"
#include "setup/earlier_installation.h"
#include "setup/state.h"
#include "setup/wizard/free_space.h"
#include "setup/wizard/placeholders.h"

namespace {

// The procedure of every warning dialog; they differ only in their text control, and each
// has one of the four text ids. Any command ends the dialog with its id: the buttons 6 and
// 7, and 2 from Escape or the close box.
INT_PTR CALLBACK WarningDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  static const int kTextControls[] = {IDC_OTHER_DIRECTORY_TEXT, IDC_DOWNGRADE_TEXT,
                                      IDC_CONFIRM_CANCEL_TEXT, IDC_INCOMPATIBLE_TEXT};
  switch (message) {
    case WM_INITDIALOG:
      ExpandPlaceholders(dialog);
      for (int id : kTextControls) {
        if (HWND text = GetDlgItem(dialog, id)) ExpandPlaceholders(text);
      }
      return TRUE;  // the focus goes to the first tab stop: the default button 7
    case WM_COMMAND:
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

// The id of the button that ended the dialog; anything else when it could not be shown.
INT_PTR ShowWarning(HWND owner, int dialogId) {
  return DialogBoxParamA(setupState.instance, MAKEINTRESOURCEA(dialogId), owner,
                         WarningDialogProc, 0);
}

// The version warnings, where button 7 is Exit Setup.
bool WarnOrExit(HWND owner, int dialogId) {
  INT_PTR choice = ShowWarning(owner, dialogId);
  if (choice == IDC_WARNING_DEFAULT) PostQuitMessage(0);
  return choice == IDC_WARNING_OTHER;
}

constexpr const char* kShortOfSpace =
    "There will be not enough free disk space on the selected volume for all the files.\n\n"
    "Do yo want to continue anyway?";

bool AskShortOfSpace(HWND owner) {
  return MessageBoxA(owner, kShortOfSpace, InstallationTitle, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool ShowQuestion(HWND owner, Question question) {
  switch (question) {
    case Question::ExitSetup: return ConfirmCancel(owner);
    case Question::OtherDirectory: return WarnOtherDirectory(owner);
    case Question::Downgrade: return WarnDowngrade(owner);
    case Question::Incompatible: return WarnIncompatible(owner);
    case Question::ShortOfSpace: return AskShortOfSpace(owner);
  }
  return false;
}

// The answer given without a person: go on only where the administrator's own choice (the
// destination /D= names) is questioned, as the dialogs recommend everywhere else.
bool FixedAnswer(Question question) { return question == Question::OtherDirectory; }

void LogQuestion(Question question, bool answer) {
  const char* yes = answer ? "continue" : "do not continue";
  switch (question) {
    case Question::ExitSetup:
      LogLine("Question: Setup is not complete; quit now? Answer: %s",
              answer ? "Exit Setup" : "Resume");
      return;
    case Question::OtherDirectory:
      LogLine("Question: an earlier installation is in %s; install in %s all the same? "
              "Answer: %s", setupState.installedDir, setupState.destinationDir, yes);
      return;
    case Question::Downgrade:
      LogLine("Question: the newer version %s is installed; install the older %s over it? "
              "Answer: %s", setupState.installedVersionText, ProductVersionText, yes);
      return;
    case Question::Incompatible:
      LogLine("Question: version %s is installed, which %s is not fully compatible with; "
              "install all the same? Answer: %s", setupState.installedVersionText,
              ProductVersionText, yes);
      return;
    case Question::ShortOfSpace:
      LogLine("Question: not enough free disk space for %s; install all the same? Answer: %s",
              setupState.destinationDir, yes);
      return;
  }
}

}  // namespace

bool Ask(HWND owner, Question question) {
  bool person = setupState.mode == RunMode::Wizard ||
                (setupState.mode == RunMode::Progress && question == Question::ExitSetup);
  bool answer = person ? ShowQuestion(owner, question) : FixedAnswer(question);
  LogQuestion(question, answer);
  return answer;
}

bool AcceptEarlierVersion(HWND owner) {
  if (setupState.newerInstalled) return Ask(owner, Question::Downgrade);
  uint16_t major = MajorVersion(setupState.installedVersionMS);
  if (IncompatibleMajorMax != 0 && setupState.installedVersionMS != 0 &&
      major <= IncompatibleMajorMax)
    return Ask(owner, Question::Incompatible);
  return true;
}

bool AcceptDestination(HWND owner) {
  if (setupState.earlierInstalled &&
      !EqualsNoCase(setupState.destinationDir, setupState.installedDir) &&
      !Ask(owner, Question::OtherDirectory))
    return false;
  if (HasEnoughFreeSpace(setupState.destinationDir, uint32_t(setupState.spaceNeeded))) return true;
  return Ask(owner, Question::ShortOfSpace);
}

bool DestinationHasRoom() { return strlen(setupState.destinationDir) <= LongestDestination(); }

void DestinationTooLongText(char* out, size_t size) {
  FormatText(out, size,
             "The path of the destination folder is too long for the files of %s: it can "
             "have at most %u characters.\n\nPlease choose another folder.",
             ProductName, unsigned(LongestDestination()));
}

bool DestinationInScope(const UsersPlaces& places) {
  return setupState.scope != InstallScope::CurrentUser ||
         places.HoldWithoutLink(setupState.destinationDir);
}

void DestinationNotUsersText(const UsersPlaces& places, char* out, size_t size) {
  FormatText(out, size,
             "An installation for you alone goes into your own folders, such as %s.\n\nPlease "
             "choose a folder there.",
             places.profile());
}

bool ConfirmCancel(HWND owner) {
  return ShowWarning(owner, IDD_CONFIRM_CANCEL) == IDC_WARNING_OTHER;
}

bool WarnOtherDirectory(HWND owner) {
  INT_PTR choice = ShowWarning(owner, IDD_WARN_OTHER_DIRECTORY);
  if (choice == IDC_WARNING_DEFAULT) {
    CopyText(setupState.destinationDir, setupState.installedDir);
    // The display draws destinationDir; setting its text makes it redraw.
    SetWindowTextA(GetDlgItem(owner, IDC_DESTINATION_DISPLAY), setupState.destinationDir);
  }
  return choice == IDC_WARNING_OTHER;
}

bool WarnDowngrade(HWND owner) {
  return WarnOrExit(owner, IDD_WARN_DOWNGRADE);
}

bool WarnIncompatible(HWND owner) {
  return WarnOrExit(owner, IDD_WARN_INCOMPATIBLE);
}
