#include "setup/progress/progress.h"

#include <commctrl.h>

#include "common/message_pump.h"
#include "common/system_dll.h"
#include "resources/ids.h"
#include "setup/state.h"
#include "setup/wizard/placeholders.h"
#include "setup/wizard/warnings.h"

namespace {

// start + done * span / total, truncated. Computed in 64 bits: done * 80 leaves the 32-bit
// range from 26.8 MB on. A total that is not positive counts as all done rather than
// dividing by zero.
int ScalePosition(int start, int span, int32_t done, int32_t total) {
  if (total <= 0) return start + span;
  return start + int(int64_t(done) * span / total);
}

INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ExpandPlaceholders(dialog);
      // Nothing has the focus, so Enter and Escape reach no button.
      SetFocus(nullptr);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDC_PROGRESS_CANCEL) return FALSE;
      if (Ask(dialog, Question::ExitSetup)) setupState.cancelRequested = true;
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

Progress::Progress(HWND owner, bool show) {
  if (!show) return;
  RegisterProgressBarClass();
  window = CreateDialogParamA(setupState.instance, MAKEINTRESOURCEA(IDD_PROGRESS), owner,
                              ProgressDialogProc, 0);
}

Progress::~Progress() {
  if (window != nullptr) DestroyWindow(window);
}

void Progress::SetStatus(const char* text) {
  if (window != nullptr) SetWindowTextA(GetDlgItem(window, IDC_PROGRESS_STATUS), text);
}

void Progress::AddBytes(int32_t count) {
  bytesDone += count;
  // Serving the queue after every piece cost the install most of its time: it is served
  // whenever the bar moves and otherwise every few milliseconds, so a press on Cancel is
  // still seen at once. The cancel flag, once confirmed, is read after every piece.
  bool moved = MoveBar(ScalePosition(0, 80, bytesDone, bytesTotal), bytesDone >= bytesTotal);
  if (moved || GetTickCount() - lastServed >= ServeInterval) PumpMessages();
}

void Progress::Step() {
  ++stepsDone;
  MoveBar(ScalePosition(80, 20, stepsDone, stepsTotal), true);
  PumpMessages();
}

void Progress::PumpMessages() {
  ServeWaitingMessages(window);
  // From the moment the queue was empty: a question answered inside counts for nothing.
  lastServed = GetTickCount();
}

bool Progress::MoveBar(int position, bool always) {
  if (position == barPosition) return false;
  barPosition = position;
  // Each redraw of the bar costs more than inflating a piece (under Wine a millisecond or
  // more): no more than one a screen frame, and a position passed over meanwhile is never
  // drawn at all.
  DWORD now = GetTickCount();
  if (window == nullptr || (!always && now - lastDrawn < FrameInterval)) return true;
  lastDrawn = now;
  SendDlgItemMessageA(window, IDC_PROGRESS_BAR, PBM_SETPOS, position, 0);
  return true;
}
