// The room the wizard's sheet gives its pages.
#pragma once

#include <windows.h>

// Makes the sheet of page (its parent) big enough to show the whole page, and gives the page
// its whole size. Called whenever a page becomes active: the sheet places each page it
// shows in the room it reckoned for it, which is too small for these pages.
void FitSheetToPage(HWND page);
