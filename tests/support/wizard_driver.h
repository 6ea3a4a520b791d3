// Drives the setup wizard like a user: from a thread of the process that shows it, or from
// another process of the same Wine prefix (the property-sheet messages used here carry no
// pointers, so they work across processes).
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wizard {

// The folder tree of the system's folder picker.
constexpr int PickerTree = 0x3741;

// The sheet's own buttons.
constexpr int BackButton = 0x3023;
constexpr int NextButton = 0x3024;
constexpr int FinishButton = 0x3025;
// The line between the page and the buttons.
constexpr int DividerLine = 0x3026;

// The wizard of the process (0: this one), once it shows with the buttons of its first
// page; null after timeoutMs. The question of whom to install for, when it comes first, is
// answered with its proposal.
HWND WaitForSheet(DWORD processId = 0, DWORD timeoutMs = 30000);

// Presses the proposed (default) button of the question of whom to install for, and waits
// until it closes; false when it has none or stays.
bool AnswerScopeQuestion(HWND question);

// The template id of the page shown (101 to 106), or 0.
int CurrentPage(HWND sheet);
// Waits until the page with that id shows; false after timeoutMs.
bool WaitForPage(HWND sheet, int id, DWORD timeoutMs = 15000);

// Presses a button of the sheet (PSBTN_NEXT, PSBTN_BACK, PSBTN_FINISH, PSBTN_CANCEL), as a
// click would: it does not wait for what the press starts (a question may open).
void Press(HWND sheet, int button);
bool ButtonEnabled(HWND sheet, int buttonId);
// Waits until the button is enabled (or not, as asked): a page posts its buttons, so they
// take effect a moment after it shows or after a click. False after timeoutMs.
bool WaitForButton(HWND sheet, int buttonId, bool enabled, DWORD timeoutMs = 5000);

// The text of a control of the page shown.
std::string PageText(HWND sheet, int controlId);
bool PageChecked(HWND sheet, int controlId);
// Waits until the check box shows as asked: a click is posted, and a question about the
// state is served before it. False after timeoutMs.
bool WaitForCheck(HWND sheet, int controlId, bool checked, DWORD timeoutMs = 15000);
bool PageControlVisible(HWND sheet, int controlId);
// Clicks a check box, radio button or push button of the page shown.
void Click(HWND sheet, int controlId);
// Types a text into an edit field of the page shown (it replaces the field's text).
void SetPageText(HWND sheet, int controlId, const std::string& text);

// Next on the welcome page, the licence accepted, Next again: the destination page.
void GoToDestination(HWND sheet);

// From the welcome page to the ready page with the default choices, the licence accepted:
// visit(id) runs on every page once it shows, before Next is pressed. False, at once, when
// a page does not come.
bool WalkToReady(HWND sheet, const std::function<void(int id)>& visit);

// What the sheet shows of its page, in screen coordinates: the page's window within the
// sheet's client area, above the line over the buttons.
RECT VisiblePageArea(HWND sheet);
// The screen rectangles of the controls of the page shown, with their ids.
struct PageControl {
  int id;
  RECT rect;
};
std::vector<PageControl> PageControls(HWND sheet);

// Cancel, then Exit Setup in the question that follows.
void CancelAndExit(HWND sheet, DWORD processId = 0);

// What a user chooses on the way to Finish; left as they are, the wizard's own proposals.
struct Choices {
  std::string browseTo;        // a folder to pick with Browse: the destination is made in it
  std::optional<std::string> group;  // typed into the group page ("" empties it)
  bool otherDirectoryWarning = false;  // that pick warns about the earlier installation's
                                       // directory: Continue
  bool desktopShortcut = true;
  bool readmeAndGame = true;   // the last page's two options
};

// From the welcome page through every page to Finish, which it presses.
void WalkToFinish(HWND sheet, DWORD processId, const Choices& choices = Choices());

// Picks the folder in the folder picker that a Browse button of the process opened, and
// presses OK. The folder is handed over in the picker's own process, as a click would.
void PickFolder(DWORD processId, const std::string& folder);

}  // namespace wizard
