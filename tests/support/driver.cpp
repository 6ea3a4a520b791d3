#include "tests/support/driver.h"

#include <algorithm>
#include <vector>

#include "resources/ids.h"
#include "tests/support/program_run.h"

namespace driver {
namespace {

// The processes whose windows count as the process's: those of its run, so that a driver
// given the program it started works the elevated process that the program handed its run
// to. This process hands nothing over.
std::vector<DWORD> Owners(DWORD processId) {
  if (processId == 0 || processId == GetCurrentProcessId()) return {GetCurrentProcessId()};
  if (processId == AnyProcess) return {};
  return RunOf(processId);
}

struct Search {
  const char* className;
  const char* caption;
  DWORD processId;  // 0: this process
  int controlId;    // a control the window must hold; 0: none asked for
  HWND found;
  std::vector<DWORD> owners;  // the processes of processId's run; empty: any process
};

BOOL CALLBACK Match(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  const std::vector<DWORD>& owners = search->owners;
  if ((!owners.empty() && std::find(owners.begin(), owners.end(), owner) == owners.end()) ||
      !IsWindowVisible(window))
    return TRUE;
  char name[64];
  GetClassNameA(window, name, sizeof name);
  if (lstrcmpiA(name, search->className) != 0) return TRUE;
  if (search->caption != nullptr && Text(window) != search->caption) return TRUE;
  if (search->controlId != 0 && GetDlgItem(window, search->controlId) == nullptr) return TRUE;
  search->found = window;
  return FALSE;
}

HWND WaitFor(Search search, DWORD timeoutMs) {
  WaitUntil([&] {
    // Asked again each time: the elevated process of a hand-over comes a moment after the
    // program that starts it.
    search.owners = Owners(search.processId);
    EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  }, timeoutMs);
  return search.found;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(20);
  }
  return true;
}

HWND WaitForWindow(const char* className, const char* caption, DWORD processId,
                   DWORD timeoutMs) {
  return WaitFor({className, caption, processId, 0, nullptr, {}}, timeoutMs);
}

HWND WaitForDialog(const char* caption, int controlId, DWORD processId, DWORD timeoutMs) {
  return WaitFor({DialogClass, caption, processId, controlId, nullptr, {}}, timeoutMs);
}

bool WaitForClose(HWND window, DWORD timeoutMs) {
  return WaitUntil([&] { return !IsWindow(window); }, timeoutMs);
}

std::string Text(HWND window) {
  // One message for the usual short text: a window of another thread answers each message
  // only when that thread next serves its queue (the install: when its bar moves, or every
  // few milliseconds), and a driver that waits for a phase must see it while it lasts.
  std::vector<char> text(1024);
  LRESULT length =
      SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  if (size_t(length) + 1 < text.size()) return std::string(text.data(), size_t(length));
  text.resize(size_t(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0)) + 1);
  SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

std::string ControlText(HWND dialog, int controlId) {
  HWND control = GetDlgItem(dialog, controlId);
  return control != nullptr ? Text(control) : std::string();
}

namespace {

struct Shown {
  DWORD processId;
  std::string text;
};

BOOL CALLBACK Describe(HWND window, LPARAM param) {
  auto* shown = reinterpret_cast<Shown*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != shown->processId || !IsWindowVisible(window)) return TRUE;
  char name[64];
  GetClassNameA(window, name, sizeof name);
  shown->text += std::string(shown->text.empty() ? "" : "; ") + name + " \"" + Text(window) + "\"";
  const std::string message = ControlText(window, MessageBoxTextId);
  if (!message.empty()) shown->text += ": " + message;
  return TRUE;
}

}  // namespace

std::string WindowsOf(DWORD processId) {
  Shown shown{processId, ""};
  EnumWindows(Describe, reinterpret_cast<LPARAM>(&shown));
  return shown.text.empty() ? "nothing" : shown.text;
}

void Press(HWND dialog, int controlId) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, controlId)));
}

void Close(HWND window) { PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

void PressKey(HWND dialog, WORD virtualKey) {
  HWND target = GetFocus();
  DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(thread, &info) && info.hwndFocus != nullptr) target = info.hwndFocus;
  if (target == nullptr) target = dialog;
  PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
  PostMessageA(target, WM_KEYUP, virtualKey, 1 | (1u << 30) | (1u << 31));
}

std::thread AnswerErrorBoxes(std::vector<std::string>& texts, int count, DWORD processId) {
  return std::thread([&texts, count, processId] {
    for (int i = 0; i < count; ++i) {
      HWND box = WaitForWindow(DialogClass, "Error", processId);
      if (box == nullptr) return;
      texts.push_back(ControlText(box, MessageBoxTextId));
      Press(box, IDOK);
      WaitForClose(box);
    }
  });
}

HWND OpenCancelQuestionWhenStatus(const std::string& statusPrefix, DWORD processId) {
  HWND progress = WaitForDialog("Tavlo Installation", IDC_PROGRESS_CANCEL, processId);
  while (progress != nullptr && IsWindow(progress)) {
    if (ControlText(progress, IDC_PROGRESS_STATUS).rfind(statusPrefix, 0) == 0) {
      Press(progress, IDC_PROGRESS_CANCEL);
      return WaitForDialog("Tavlo Installation", IDC_CONFIRM_CANCEL_TEXT, processId);
    }
    Sleep(1);
  }
  return nullptr;
}

std::thread CancelInstallWhenStatus(const std::string& statusPrefix, DWORD processId) {
  return std::thread([statusPrefix, processId] {
    HWND question = OpenCancelQuestionWhenStatus(statusPrefix, processId);
    if (question != nullptr) Press(question, IDC_WARNING_OTHER);  // Exit Setup
  });
}

}  // namespace driver
