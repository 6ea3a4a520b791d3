// The programs' long work runs on their only thread: their progress windows are kept alive by
// serving the queue between two pieces of that work.
#pragma once

#include <windows.h>

// Processes every message waiting for the thread, never waiting for one; keyboard messages
// for the dialog (null: none) go through its dialog manager.
void ServeWaitingMessages(HWND dialog);
