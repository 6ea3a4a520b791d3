// setup/progress: the window that shows the install moving and takes its Cancel.
//
// The progress window of the install: a status line, a bar and a Cancel button in a
// modeless dialog. The bar's first 80 per cent follow the bytes extracted, the last 20 the
// steps after the extraction. The window is served only inside AddBytes and Step, which is
// where a press on Cancel is asked about and, when confirmed, sets cancelRequested.
#pragma once

#include <windows.h>

#include <cstdint>

class Progress {
 public:
  // Shows the window at once, at (0, 0) of owner; none when show is false (a silent run).
  // Without it (window null) the calls below still work: they only serve the thread's
  // messages.
  explicit Progress(HWND owner, bool show = true);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress();

  // AddBytes serves the waiting messages at least this often, in milliseconds.
  static constexpr DWORD ServeInterval = 10;
  // The bar is redrawn at most once in this many milliseconds, a screen frame; the end of
  // the bytes scale and every step always show.
  static constexpr DWORD FrameInterval = 16;

  // The new status shows when the messages are next served.
  void SetStatus(const char* text);
  // Moves the bar to bytesDone * 80 / bytesTotal (drawn once a frame at most, and always
  // once every byte is done); serves the waiting messages when the bar moved or
  // ServeInterval has passed since they were last served.
  void AddBytes(int32_t count);
  // Moves the bar to 80 + stepsDone * 20 / stepsTotal, then serves the waiting messages.
  void Step();
  // Processes every message waiting for the thread, never waiting for one.
  void PumpMessages();

  // The install sets the totals directly; 1 keeps the divisions defined until then.
  int32_t bytesDone = 0;
  int32_t bytesTotal = 1;
  int32_t stepsDone = 0;
  int32_t stepsTotal = 1;
  HWND window = nullptr;

 private:
  // False when the bar is already there. The new position is drawn when always is set or a
  // frame has passed since the last one drawn.
  bool MoveBar(int position, bool always);

  int barPosition = 0;
  DWORD lastServed = 0;
  DWORD lastDrawn = 0;
};
