#include "tests/support/wizard_driver.h"

#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include "common/owners.h"
#include "resources/ids.h"
#include "tests/support/driver.h"

#include <gtest/gtest.h>

namespace wizard {
namespace {

HWND Page(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

}  // namespace

bool AnswerScopeQuestion(HWND question) {
  const LRESULT proposal = SendMessageA(question, DM_GETDEFID, 0, 0);
  if (HIWORD(proposal) != DC_HASDEFID) return false;
  driver::Press(question, LOWORD(proposal));
  return driver::WaitForClose(question);
}

HWND WaitForSheet(DWORD processId, DWORD timeoutMs) {
  // Told by its Next button, not by its title, which the warning dialogs share. A run that
  // nothing else tells whom to install for asks that first: answered with its proposal, as
  // a user who presses Enter does.
  HWND sheet = nullptr;
  driver::WaitUntil([&] {
    if (HWND question = driver::WaitForDialog(nullptr, IDC_SCOPE_TEXT, processId, 0))
      AnswerScopeQuestion(question);
    sheet = driver::WaitForDialog(nullptr, NextButton, processId, 0);
    return sheet != nullptr;
  }, timeoutMs);
  // The sheet shows before the buttons that its first page posts take effect; that page has
  // no Back.
  if (sheet != nullptr) WaitForButton(sheet, BackButton, false);
  return sheet;
}

int CurrentPage(HWND sheet) {
  // Each page is told by a control that only it has.
  static const struct {
    int control, page;
  } kMarks[] = {{IDC_WELCOME_TEXT, IDD_PAGE_WELCOME},     {IDC_LICENSE_TEXT, IDD_PAGE_LICENSE},
                {IDC_DESTINATION_DISPLAY, IDD_PAGE_DESTINATION}, {IDC_GROUP_EDIT, IDD_PAGE_GROUP},
                {IDC_DESKTOP_CHECK, IDD_PAGE_DESKTOP},    {IDC_READY_START, IDD_PAGE_READY}};
  HWND page = Page(sheet);
  if (page == nullptr) return 0;
  for (const auto& mark : kMarks)
    if (GetDlgItem(page, mark.control) != nullptr) return mark.page;
  return 0;
}

bool WaitForPage(HWND sheet, int id, DWORD timeoutMs) {
  return driver::WaitUntil([&] { return CurrentPage(sheet) == id; }, timeoutMs);
}

void Press(HWND sheet, int button) { PostMessageA(sheet, PSM_PRESSBUTTON, button, 0); }

bool ButtonEnabled(HWND sheet, int buttonId) {
  HWND button = GetDlgItem(sheet, buttonId);
  return button != nullptr && IsWindowEnabled(button) && IsWindowVisible(button);
}

bool WaitForButton(HWND sheet, int buttonId, bool enabled, DWORD timeoutMs) {
  return driver::WaitUntil([&] { return ButtonEnabled(sheet, buttonId) == enabled; }, timeoutMs);
}

std::string PageText(HWND sheet, int controlId) {
  return driver::ControlText(Page(sheet), controlId);
}

bool PageChecked(HWND sheet, int controlId) {
  return SendDlgItemMessageA(Page(sheet), controlId, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool WaitForCheck(HWND sheet, int controlId, bool checked, DWORD timeoutMs) {
  return driver::WaitUntil([&] { return PageChecked(sheet, controlId) == checked; }, timeoutMs);
}

bool PageControlVisible(HWND sheet, int controlId) {
  return IsWindowVisible(GetDlgItem(Page(sheet), controlId)) != FALSE;
}

void Click(HWND sheet, int controlId) {
  PostMessageA(GetDlgItem(Page(sheet), controlId), BM_CLICK, 0, 0);
}

void SetPageText(HWND sheet, int controlId, const std::string& text) {
  // The system carries the text of WM_SETTEXT across processes.
  SendMessageA(GetDlgItem(Page(sheet), controlId), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(text.c_str()));
}

void GoToDestination(HWND sheet) {
  Press(sheet, PSBTN_NEXT);
  ASSERT_TRUE(WaitForPage(sheet, IDD_PAGE_LICENSE));
  Click(sheet, IDC_LICENSE_ACCEPT);
  Press(sheet, PSBTN_NEXT);
  ASSERT_TRUE(WaitForPage(sheet, IDD_PAGE_DESTINATION));
}

bool WalkToReady(HWND sheet, const std::function<void(int id)>& visit) {
  const int pages[] = {IDD_PAGE_WELCOME, IDD_PAGE_LICENSE, IDD_PAGE_DESTINATION,
                       IDD_PAGE_GROUP,   IDD_PAGE_DESKTOP, IDD_PAGE_READY};
  for (int id : pages) {
    if (!WaitForPage(sheet, id)) return false;
    visit(id);
    if (id == IDD_PAGE_LICENSE) Click(sheet, IDC_LICENSE_ACCEPT);
    if (id != IDD_PAGE_READY) Press(sheet, PSBTN_NEXT);
  }
  return true;
}

RECT VisiblePageArea(HWND sheet) {
  RECT page, client, area;
  GetWindowRect(Page(sheet), &page);
  GetClientRect(sheet, &client);
  MapWindowPoints(sheet, nullptr, reinterpret_cast<POINT*>(&client), 2);
  IntersectRect(&area, &page, &client);
  RECT divider;
  if (GetWindowRect(GetDlgItem(sheet, DividerLine), &divider) && divider.top < area.bottom)
    area.bottom = divider.top;
  return area;
}

std::vector<PageControl> PageControls(HWND sheet) {
  std::vector<PageControl> controls;
  HWND page = Page(sheet);
  for (HWND child = GetWindow(page, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    PageControl control = {GetDlgCtrlID(child), {}};
    GetWindowRect(child, &control.rect);
    controls.push_back(control);
  }
  return controls;
}

void CancelAndExit(HWND sheet, DWORD processId) {
  Press(sheet, PSBTN_CANCEL);
  HWND question = driver::WaitForDialog("Tavlo Installation", IDC_CONFIRM_CANCEL_TEXT, processId);
  ASSERT_NE(question, nullptr);
  driver::Press(question, IDC_WARNING_OTHER);
}

void PickFolder(DWORD processId, const std::string& folder) {
  HWND picker = driver::WaitForDialog(nullptr, PickerTree, processId);
  ASSERT_NE(picker, nullptr) << "no folder picker";
  // The message takes the path's address in the picker's process: the one that shows it,
  // which after a hand-over is not the one the test started.
  DWORD pickerProcess = 0;
  GetWindowThreadProcessId(picker, &pickerProcess);
  Handle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pickerProcess));
  void* remote = VirtualAllocEx(process.get(), nullptr, folder.size() + 1,
                                MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(remote, nullptr);
  WriteProcessMemory(process.get(), remote, folder.c_str(), folder.size() + 1, nullptr);
  SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(remote));
  driver::Press(picker, IDOK);
  EXPECT_TRUE(driver::WaitForClose(picker));
  VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
}

void WalkToFinish(HWND sheet, DWORD processId, const Choices& choices) {
  GoToDestination(sheet);
  if (!choices.browseTo.empty()) {
    driver::Press(Page(sheet), IDC_DESTINATION_BROWSE);
    PickFolder(processId, choices.browseTo);
  }
  Press(sheet, PSBTN_NEXT);
  if (choices.otherDirectoryWarning) {
    HWND warning = driver::WaitForDialog("Tavlo Installation", IDC_OTHER_DIRECTORY_TEXT, processId);
    ASSERT_NE(warning, nullptr);
    driver::Press(warning, IDC_WARNING_OTHER);  // Continue
  }
  ASSERT_TRUE(WaitForPage(sheet, IDD_PAGE_GROUP));
  if (choices.group) SetPageText(sheet, IDC_GROUP_EDIT, *choices.group);
  Press(sheet, PSBTN_NEXT);
  ASSERT_TRUE(WaitForPage(sheet, IDD_PAGE_DESKTOP));
  if (!choices.desktopShortcut) Click(sheet, IDC_DESKTOP_CHECK);
  Press(sheet, PSBTN_NEXT);
  ASSERT_TRUE(WaitForPage(sheet, IDD_PAGE_READY));
  if (!choices.readmeAndGame) {
    Click(sheet, IDC_READY_README);
    Click(sheet, IDC_READY_START);
  }
  // The clicks are posted: they are handled before the Finish press that follows them.
  Press(sheet, PSBTN_FINISH);
}

}  // namespace wizard
