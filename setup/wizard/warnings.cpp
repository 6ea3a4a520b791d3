#include "setup/wizard/warnings.h"

#include "common/text.h"
#include "resources/ids.h"
#include "setup/state.h"
#include "setup/wizard/placeholders.h"

namespace {

// The procedure of every warning dialog; they differ only in their text control. Any
// command ends the dialog with its id: the buttons 6 and 7, and 2 from Escape or the close
// box.
template <int TextControl>
INT_PTR CALLBACK WarningDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ExpandPlaceholders(dialog);
      ExpandPlaceholders(GetDlgItem(dialog, TextControl));
      return TRUE;  // the focus goes to the first tab stop: the default button 7
    case WM_COMMAND:
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

// The id of the button that ended the dialog; anything else when it could not be shown.
INT_PTR ShowWarning(HWND owner, int dialogId, DLGPROC procedure) {
  return DialogBoxParamA(setupState.instance, MAKEINTRESOURCEA(dialogId), owner, procedure, 0);
}

// The version warnings, where button 7 is Exit Setup.
bool WarnOrExit(HWND owner, int dialogId, DLGPROC procedure) {
  INT_PTR choice = ShowWarning(owner, dialogId, procedure);
  if (choice == IDC_WARNING_DEFAULT) PostQuitMessage(0);
  return choice == IDC_WARNING_OTHER;
}

}  // namespace

bool ConfirmCancel(HWND owner) {
  return ShowWarning(owner, IDD_CONFIRM_CANCEL,
                     WarningDialogProc<IDC_CONFIRM_CANCEL_TEXT>) == IDC_WARNING_OTHER;
}

bool WarnOtherDirectory(HWND owner) {
  INT_PTR choice = ShowWarning(owner, IDD_WARN_OTHER_DIRECTORY,
                               WarningDialogProc<IDC_OTHER_DIRECTORY_TEXT>);
  if (choice == IDC_WARNING_DEFAULT) {
    CopyText(setupState.destinationDir, setupState.installedDir);
    // The display draws destinationDir; setting its text makes it redraw.
    SetWindowTextA(GetDlgItem(owner, IDC_DESTINATION_DISPLAY), setupState.destinationDir);
  }
  return choice == IDC_WARNING_OTHER;
}

bool WarnDowngrade(HWND owner) {
  return WarnOrExit(owner, IDD_WARN_DOWNGRADE, WarningDialogProc<IDC_DOWNGRADE_TEXT>);
}

bool WarnIncompatible(HWND owner) {
  return WarnOrExit(owner, IDD_WARN_INCOMPATIBLE, WarningDialogProc<IDC_INCOMPATIBLE_TEXT>);
}
