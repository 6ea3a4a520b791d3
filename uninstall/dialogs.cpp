#include "uninstall/dialogs.h"

#include <commctrl.h>

#include "common/message_pump.h"
#include "common/owners.h"
#include "common/system_dll.h"
#include "common/text.h"
#include "uninstall/ids.h"
#include "uninstall/messages.h"

namespace {

struct DialogContent {
  const char* text;  // null: the template's own
  LPCSTR icon;       // a system icon in place of the template's, or null
};

// The templates leave room for the longest text; a shorter one gives that room back: the
// text control, the buttons below it and the dialog shrink to the text (or the icon).
void FitToText(HWND dialog) {
  HWND text = GetDlgItem(dialog, IDC_UNINSTALL_TEXT);
  RECT box, icon;
  GetWindowRect(text, &box);
  GetWindowRect(GetDlgItem(dialog, IDC_UNINSTALL_ICON), &icon);
  char content[MessageSize];
  GetWindowTextA(text, content, sizeof content);
  RECT needed = {0, 0, box.right - box.left, 0};
  {
    WindowDc dc(text);
    auto textFont = reinterpret_cast<HGDIOBJ>(SendMessageA(text, WM_GETFONT, 0, 0));
    HGDIOBJ font = SelectObject(dc.get(), textFont);
    DrawTextA(dc.get(), content, -1, &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    SelectObject(dc.get(), font);
  }
  LONG height = needed.bottom > icon.bottom - icon.top ? needed.bottom : icon.bottom - icon.top;
  int shrink = static_cast<int>(box.bottom - box.top - height);
  if (shrink <= 0) return;
  SetWindowPos(text, nullptr, 0, 0, box.right - box.left, height, SWP_NOMOVE | SWP_NOZORDER);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT place;
    GetWindowRect(child, &place);
    if (place.top < box.bottom) continue;  // only what lies below the text moves
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    SetWindowPos(child, nullptr, place.left, place.top - shrink, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  RECT frame;
  GetWindowRect(dialog, &frame);
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - shrink,
               SWP_NOMOVE | SWP_NOZORDER);
}

// Every dialog of the program: any command ends it with its id (Escape and the close box
// give IDCANCEL).
INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* content = reinterpret_cast<const DialogContent*>(lParam);
      if (content->text != nullptr) SetDlgItemTextA(dialog, IDC_UNINSTALL_TEXT, content->text);
      if (content->icon != nullptr)
        SendDlgItemMessageA(dialog, IDC_UNINSTALL_ICON, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIconA(nullptr, content->icon)), 0);
      FitToText(dialog);
      return TRUE;  // the focus goes to the first tab stop: the default button
    }
    case WM_COMMAND:
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR ShowDialog(HWND owner, int id, const DialogContent& content) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), owner, DialogProc,
                         reinterpret_cast<LPARAM>(&content));
}

INT_PTR CALLBACK ProgressProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

}  // namespace

bool AskToRemove() { return ShowDialog(nullptr, IDD_UNINSTALL_QUESTION, {nullptr, nullptr}) == IDYES; }

bool AskToRetry(HWND owner, const char* path) {
  char text[MessageSize];
  FormatText(text, sizeof text, FileInUseText, path);
  return ShowDialog(owner, IDD_UNINSTALL_IN_USE, {text, nullptr}) == IDRETRY;
}

void ShowMessage(HWND owner, const char* text, bool error) {
  ShowDialog(owner, IDD_UNINSTALL_MESSAGE, {text, error ? IDI_ERROR : nullptr});
}

void ShowPathMessage(HWND owner, const char* format, const char* path, bool error) {
  char text[MessageSize];
  FormatText(text, sizeof text, format, path);
  ShowMessage(owner, text, error);
}

ProgressWindow::ProgressWindow(bool show, int steps) {
  if (!show) return;
  RegisterProgressBarClass();
  window_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_UNINSTALL_PROGRESS),
                               nullptr, ProgressProc, 0);
  if (window_ != nullptr)
    SendDlgItemMessageA(window_, IDC_UNINSTALL_BAR, PBM_SETRANGE32, 0, steps > 0 ? steps : 1);
}

ProgressWindow::~ProgressWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

void ProgressWindow::Step(const char* status) {
  if (window_ == nullptr) return;
  SetDlgItemTextA(window_, IDC_UNINSTALL_STATUS, status);
  SendDlgItemMessageA(window_, IDC_UNINSTALL_BAR, PBM_SETPOS, ++done_, 0);
  ServeWaitingMessages(window_);
}
