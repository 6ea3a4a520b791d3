// The uninstaller's windows: its questions and messages, each a small modal dialog, and the
// progress window. A silent run shows none of them; the callers decide.
#pragma once

#include <windows.h>

// "Are you sure you want to completely remove Tavlo ...?" True for Yes; No, Escape, the
// close box or a dialog that cannot be shown answer false.
bool AskToRemove();

// The file cannot be removed. True for Retry; Cancel, Escape or the close box answer false.
bool AskToRetry(HWND owner, const char* path);

// A message with OK: the closing message, or an error (the system's error sign).
void ShowMessage(HWND owner, const char* text, bool error);

// A message with one path, formatted like FormatText (the texts of uninstall/messages.h).
void ShowPathMessage(HWND owner, const char* format, const char* path, bool error);

// A status line and a bar that counts the steps done. Without a window (a silent run, or
// one that could not be created) every call does nothing.
class ProgressWindow {
 public:
  ProgressWindow(bool show, int steps);
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  ~ProgressWindow();

  // Shows the status, moves the bar on by one step and serves the waiting messages.
  void Step(const char* status);
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
  int done_ = 0;
};
