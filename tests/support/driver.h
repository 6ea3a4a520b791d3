// Works the program's windows the way a user does, for tests: finds a dialog or message box
// by its class and caption, reads what it shows, and presses its buttons. It runs on another
// thread than the one whose modal loop shows the window (or in another process of the same
// Wine prefix), so the code under test runs exactly as it does for a user.
//
// The windows of a process are also those of the elevated process it handed its run to
// (RunOf in program_run.h): a test drives the program it started whether that program runs
// the wizard itself or started itself again with administrator rights to run it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace driver {

// The class name of dialogs and message boxes.
constexpr const char* DialogClass = "#32770";
// Static control holding a message box's text.
constexpr int MessageBoxTextId = 0xFFFF;

// Matches windows of every process, for programs that another program starts.
constexpr DWORD AnyProcess = DWORD(-1);

// Waits for a visible top-level window of the process (0: this one) with that class and
// caption (null: any caption). Returns null after timeoutMs.
HWND WaitForWindow(const char* className, const char* caption, DWORD processId = 0,
                   DWORD timeoutMs = 15000);

// Waits for a visible dialog of the process (0: this one) with that caption (null: any) that holds a
// control with that id: tells apart dialogs that share a caption. Null after timeoutMs.
HWND WaitForDialog(const char* caption, int controlId, DWORD processId = 0,
                   DWORD timeoutMs = 15000);

// Asks done() every few milliseconds until it holds; false when it still does not after
// timeoutMs. What a user waits for is seen, not guessed from a time.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);

// Waits until the window is gone; false after timeoutMs.
bool WaitForClose(HWND window, DWORD timeoutMs = 15000);

std::string Text(HWND window);
std::string ControlText(HWND dialog, int controlId);

// What that process alone shows, for a test's failure message: each visible top-level
// window's class and caption, and a message box's text; "nothing" when it shows no window.
std::string WindowsOf(DWORD processId);

// Presses a push button of a dialog, as a click on it would.
void Press(HWND dialog, int controlId);

// Closes the window as its close box does (the system menu's Close command).
void Close(HWND window);

// Types one key into the window that has the focus in the dialog: posts the key down and up
// to it, so that the dialog manager sees it like a typed key.
void PressKey(HWND dialog, WORD virtualKey);

// On a thread of its own: answers the next count error boxes (caption "Error") of the process
// (0: this one) with OK, keeping their texts in order. Gives up after a box that does not come.
std::thread AnswerErrorBoxes(std::vector<std::string>& texts, int count = 1, DWORD processId = 0);

// Once the install's progress window of the process (0: this one) shows a status starting
// with statusPrefix, presses its Cancel and returns the question that follows, left open:
// the install stands still inside it until it is answered. Null when either did not show.
HWND OpenCancelQuestionWhenStatus(const std::string& statusPrefix, DWORD processId = 0);

// On a thread of its own: once the install's progress window of the process (0: this one)
// shows a status starting with statusPrefix, presses its Cancel and confirms with Exit Setup.
// Reading the status waits for the install's next report of progress, so the press lands
// while that phase runs.
std::thread CancelInstallWhenStatus(const std::string& statusPrefix, DWORD processId = 0);

}  // namespace driver
