// The Browse buttons of the destination and program-group pages, and the owner-drawn
// display of the destination.
#pragma once

#include <windows.h>

// Lets the user choose the folder in which the product directory is made; sets
// destinationDir to it joined with "\Tavlo" and the display's text to the new destination.
// Nothing changes when the user cancels.
void BrowseDestination(HWND display);

// Lets the user choose an existing folder under the Start menu's Programs folder; sets
// programGroup and the edit control's text to its path relative to Programs.
void BrowseProgramGroup(HWND edit);

// The pickers' callback: preselects the destination's parent folder. Always 0.
int CALLBACK BrowseCallback(HWND picker, UINT event, LPARAM param, LPARAM data);

// Draws destinationDir into the display, with an ellipsis in the middle of a long path.
void DrawDestination(const DRAWITEMSTRUCT& item);
