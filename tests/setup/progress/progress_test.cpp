// The progress window, created from its template in this test program and served on this
// thread the way the install serves it, while a second thread works it like a user.
#include "setup/progress/progress.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "resources/ids.h"
#include "setup/state.h"
#include "tests/support/driver.h"

namespace {

constexpr const char* Caption = "Tavlo Installation";

int BarPosition(const Progress& progress) {
  return int(SendDlgItemMessageA(progress.window, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0));
}

// Serves the window's messages, as the install does between its reports, until `user` is
// done working the windows from another thread. The user's thread sends messages to this
// thread's windows (to read their texts), so this thread serves them until it has joined.
// afterFirstServe runs once the messages waiting at the start have been served.
void ServeWhile(Progress& progress, const std::function<void()>& user,
                const std::function<void()>& afterFirstServe = [] {}) {
  std::atomic<bool> done{false};
  std::thread thread([&] {
    user();
    done = true;
  });
  progress.PumpMessages();
  afterFirstServe();
  while (!done) {
    Sleep(10);
    progress.PumpMessages();
  }
  thread.join();
}

class ProgressWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSetupState();
    setupState.instance = GetModuleHandleA(nullptr);
  }
};

}  // namespace

TEST_F(ProgressWindow, ShowsItsExpandedCaptionAnEmptyStatusAndNoCloseBox) {
  HWND window;
  {
    Progress progress(nullptr);
    window = progress.window;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(driver::Text(window), Caption);
    EXPECT_FALSE(GetWindowLongPtrA(window, GWL_STYLE) & WS_SYSMENU);
    EXPECT_EQ(driver::ControlText(window, IDC_PROGRESS_STATUS), "");
    EXPECT_EQ(driver::ControlText(window, IDC_PROGRESS_CANCEL), "Cancel");
    PBRANGE range = {};
    SendDlgItemMessageA(window, IDC_PROGRESS_BAR, PBM_GETRANGE, FALSE, LPARAM(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 100);
    EXPECT_EQ(BarPosition(progress), 0);
    progress.SetStatus("Copying C:\\Program Files\\Tavlo\\Tavlo.exe...");
    EXPECT_EQ(driver::ControlText(window, IDC_PROGRESS_STATUS),
              "Copying C:\\Program Files\\Tavlo\\Tavlo.exe...");
  }
  EXPECT_FALSE(IsWindow(window));
}

// Bytes move the bar over 0 to 80, then steps over 80 to 100, both truncating.
TEST_F(ProgressWindow, MovesTheBarOverTheBytesScaleThenTheStepsScale) {
  struct Case {
    const char* what;
    int32_t bytesTotal, stepsTotal;
    std::vector<int32_t> pieces;  // passed to AddBytes, then Step for the rest of positions
    std::vector<int> positions;   // after each call
  };
  const Case cases[] = {
      {"a first piece", 3287481, 1, {1024}, {0}},
      {"the first per cent", 3287481, 1, {41093, 1}, {0, 1}},
      {"all bytes, four steps", 3287481, 4, {3287481}, {80, 85, 90, 95, 100}},
      {"all bytes, three steps", 3287481, 3, {1287481, 2000000}, {31, 80, 86, 93, 100}},
      {"bytes beyond 32-bit products", 2000000000, 1, {1500000000, 500000000}, {60, 80}},
      // A run without bytes or steps fills the bar rather than dividing by zero.
      {"nothing to do", 0, 0, {0}, {80, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Progress progress(nullptr);
    ASSERT_NE(progress.window, nullptr);
    progress.bytesTotal = c.bytesTotal;
    progress.stepsTotal = c.stepsTotal;
    for (size_t call = 0; call < c.positions.size(); ++call) {
      if (call < c.pieces.size())
        progress.AddBytes(c.pieces[call]);
      else
        progress.Step();
      EXPECT_EQ(BarPosition(progress), c.positions[call]) << "call " << call;
    }
  }
}

// The bar's redraws, counted by a window procedure put in front of the control's own.
WNDPROC barProcedure = nullptr;
int barRedraws = 0;

LRESULT CALLBACK CountingBarProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PBM_SETPOS) ++barRedraws;
  return CallWindowProcA(barProcedure, bar, message, wParam, lParam);
}

// Each redraw costs more than a piece's inflating: the bar is drawn at most once a screen
// frame however fast the pieces come, and the end of the bytes scale is always shown.
TEST_F(ProgressWindow, RedrawsTheBarAtMostOnceAFrameAndAlwaysShowsTheEnd) {
  Progress progress(nullptr);
  ASSERT_NE(progress.window, nullptr);
  HWND bar = GetDlgItem(progress.window, IDC_PROGRESS_BAR);
  barProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingBarProcedure)));
  barRedraws = 0;
  progress.bytesTotal = 80 * 1024;  // every piece moves the bar one position
  DWORD start = GetTickCount();
  for (int piece = 0; piece < 80; ++piece) progress.AddBytes(1024);
  DWORD elapsed = GetTickCount() - start;
  EXPECT_EQ(BarPosition(progress), 80);
  // The first position, one a frame after it, and the end.
  EXPECT_LE(barRedraws, int(elapsed / Progress::FrameInterval) + 2) << elapsed << " ms";
  EXPECT_LT(barRedraws, 80);
  progress.Step();
  EXPECT_EQ(BarPosition(progress), 100);
  SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(barProcedure));
}

bool ThreadMessageWaits() {
  MSG message;
  return PeekMessageA(&message, nullptr, WM_APP, WM_APP, PM_NOREMOVE) != FALSE;
}

// Serving the queue after every piece made the install slow: AddBytes serves it when the
// bar moves, or when ServeInterval has passed since it last did, and not otherwise.
TEST_F(ProgressWindow, ServesTheMessagesWhenTheBarMovesOrAfterTheInterval) {
  Progress progress(nullptr);
  ASSERT_NE(progress.window, nullptr);
  progress.bytesTotal = 8000;  // 100 bytes a position
  // A piece that does not move the bar right after a serving leaves the queue. Tried again
  // should this thread lose the processor for longer than the interval.
  for (int attempt = 0; attempt < 5; ++attempt) {
    DWORD before = GetTickCount();  // the serving below ends no earlier
    progress.AddBytes(100 - progress.bytesDone % 100);  // moves the bar: served
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    progress.AddBytes(1);
    bool waits = ThreadMessageWaits();
    if (GetTickCount() - before < Progress::ServeInterval) {
      EXPECT_TRUE(waits) << "served although the bar stayed and no interval passed";
      break;
    }
  }
  progress.AddBytes(100 - progress.bytesDone % 100);
  EXPECT_FALSE(ThreadMessageWaits()) << "the bar moved: the queue is served";

  PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
  Sleep(Progress::ServeInterval + 40);  // the tick count moves in steps of up to 16 ms
  progress.AddBytes(1);
  EXPECT_FALSE(ThreadMessageWaits()) << "the interval passed: the queue is served";
}

// Cancel asks first, with the progress window as owner of the question.
TEST_F(ProgressWindow, CancelSetsTheFlagOnlyWhenExitSetupConfirmsIt) {
  const struct {
    const char* answer;
    int button;
    bool cancelled;
  } cases[] = {{"Resume", IDC_WARNING_DEFAULT, false}, {"Exit Setup", IDC_WARNING_OTHER, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    setupState.cancelRequested = false;
    Progress progress(nullptr);
    ASSERT_NE(progress.window, nullptr);
    HWND question = nullptr, questionOwner = nullptr;
    ServeWhile(progress, [&] {
      driver::Press(progress.window, IDC_PROGRESS_CANCEL);
      question = driver::WaitForDialog(Caption, IDC_CONFIRM_CANCEL_TEXT);
      if (question == nullptr) return;
      questionOwner = GetWindow(question, GW_OWNER);
      driver::Press(question, c.button);
      driver::WaitForClose(question);
    });
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(questionOwner, progress.window);
    EXPECT_EQ(setupState.cancelRequested, c.cancelled);
    EXPECT_TRUE(IsWindowVisible(progress.window));
  }
}

// Enter and Escape reach the dialog as the commands 1 and 2, which are not Cancel's: no
// question, no flag, and the window stays.
TEST_F(ProgressWindow, EnterAndEscapeDoNothing) {
  Progress progress(nullptr);
  ASSERT_NE(progress.window, nullptr);
  std::thread([&] {
    driver::PressKey(progress.window, VK_RETURN);
    driver::PressKey(progress.window, VK_ESCAPE);
  }).join();
  // Answers a question, should the keys bring one up, so that serving them ends.
  std::atomic<bool> keysServed{false};
  bool asked = false;
  ServeWhile(progress, [&] {
    while (!keysServed) {
      HWND question = driver::WaitForDialog(Caption, IDC_CONFIRM_CANCEL_TEXT, 0, 200);
      if (question == nullptr) continue;
      asked = true;
      driver::Press(question, IDC_WARNING_DEFAULT);
      driver::WaitForClose(question);
    }
  }, [&] { keysServed = true; });
  EXPECT_FALSE(asked);
  EXPECT_FALSE(setupState.cancelRequested);
  EXPECT_TRUE(IsWindowVisible(progress.window));
}

// Without its template the window is missing: the calls change no window, and the messages
// of the thread are still served.
TEST_F(ProgressWindow, WithoutItsWindowStillServesTheThreadsMessages) {
  setupState.instance = GetModuleHandleA("kernel32.dll");
  Progress progress(nullptr);
  EXPECT_EQ(progress.window, nullptr);
  HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  PostMessageA(other, WM_CLOSE, 0, 0);
  progress.SetStatus("Updating Registry...");
  progress.AddBytes(1);
  progress.Step();
  EXPECT_EQ(progress.bytesDone, 1);
  EXPECT_EQ(progress.stepsDone, 1);
  EXPECT_FALSE(IsWindow(other));  // WM_CLOSE was dispatched: the window destroyed itself
}
