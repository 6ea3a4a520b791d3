// The questions of the run, at the points where going on could do harm. A person answers
// them in the wizard, each in a small modal dialog that turns the button pressed into a
// yes/no answer; without one (/S, /P) each has a fixed answer. Escape, the close box, or a
// dialog that cannot be shown answer false and do nothing more.
#pragma once

#include <windows.h>

#include "common/install_scope.h"

enum class Question {
  ExitSetup,       // "Setup is not complete": quit now?
  OtherDirectory,  // the destination differs from the earlier installation's directory
  Downgrade,       // a newer version is installed
  Incompatible,    // an old version that is not fully compatible is installed
  ShortOfSpace,    // the destination's volume is short of space
};

// Asks through the one place the run's mode decides, and logs the question with its answer.
// In the wizard: the question's dialog (or message box), owned by owner. In /P: the same for
// ExitSetup, which the progress window's Cancel asks; otherwise, and in /S, the fixed answer:
// go on in another directory than the earlier installation's (the one /D= names); refuse a
// downgrade, an incompatible version and too little space; never quit (only a window's
// Cancel asks that).
bool Ask(HWND owner, Question question);

// Leaving the welcome page, or starting without the wizard: true when no version question
// arises or the answer is to go on.
bool AcceptEarlierVersion(HWND owner);

// Leaving the destination page, or starting without the wizard: true when the destination
// is the earlier installation's (or the answer accepts another) and the volume has room (or
// the answer is to go on without it).
bool AcceptDestination(HWND owner);

// Whether the destination leaves room for the installation's longest path below it
// (setup/catalogue.h: LongestDestination): a longer one would fail only after files were
// copied.
bool DestinationHasRoom();

// What the destination page tells the user when the destination has no room, into
// out[size].
void DestinationTooLongText(char* out, size_t size);

// Whether the destination lies where the run's scope may write: for the user alone, in the
// user's own places (common/install_scope.h: UsersPlaces), reached through no link, since
// whatever the user may write is all such a run may change; for all users anywhere.
// places: the user's, looked up by the caller.
bool DestinationInScope(const UsersPlaces& places);

// What the destination page tells the user when the destination lies outside the user's
// own places, into out[size].
void DestinationNotUsersText(const UsersPlaces& places, char* out, size_t size);

// "Setup is not complete" (dialog 121). True for Exit Setup; Resume answers false.
bool ConfirmCancel(HWND owner);

// The destination differs from the earlier installation's directory (dialog 141). True for
// Continue. Reset directory answers false after putting installedDir back into
// destinationDir and into the owner page's destination display (control 232).
bool WarnOtherDirectory(HWND owner);

// A newer version is installed (dialog 151), or an old version that is not fully compatible
// (dialog 161). True for Continue. Exit Setup answers false after posting the quit request
// (code 0), which ends the message loop that is running: the wizard's.
bool WarnDowngrade(HWND owner);
bool WarnIncompatible(HWND owner);
