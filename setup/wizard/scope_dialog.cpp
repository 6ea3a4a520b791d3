#include "setup/wizard/scope_dialog.h"

#include <commctrl.h>

#include "resources/ids.h"
#include "setup/state.h"
#include "setup/wizard/placeholders.h"

namespace {

// The proposed button in lParam. Each button ends the dialog with its id; Escape and the
// close box with IDCANCEL.
INT_PTR CALLBACK ScopeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      ExpandPlaceholders(dialog);
      ExpandPlaceholders(GetDlgItem(dialog, IDC_SCOPE_TEXT));
      // Windows' shield: this choice asks for administrator rights.
      SendDlgItemMessageA(dialog, IDC_SCOPE_ALL_USERS, BCM_SETSHIELD, 0, TRUE);
      const int proposed = int(lParam);
      SendMessageA(dialog, DM_SETDEFID, WPARAM(proposed), 0);
      SetFocus(GetDlgItem(dialog, proposed));
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SCOPE_ALL_USERS:
        case IDC_SCOPE_CURRENT_USER:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

ScopeAnswer AskScope(HWND owner, InstallScope proposed) {
  const int button =
      proposed == InstallScope::AllUsers ? IDC_SCOPE_ALL_USERS : IDC_SCOPE_CURRENT_USER;
  switch (DialogBoxParamA(setupState.instance, MAKEINTRESOURCEA(IDD_SCOPE), owner,
                          ScopeDialogProc, LPARAM(button))) {
    case IDC_SCOPE_ALL_USERS: return ScopeAnswer::AllUsers;
    case IDC_SCOPE_CURRENT_USER: return ScopeAnswer::CurrentUser;
    case IDCANCEL: return ScopeAnswer::Cancelled;
    default: return ScopeAnswer::NotShown;  // -1, or 0 for an owner that is no window
  }
}
