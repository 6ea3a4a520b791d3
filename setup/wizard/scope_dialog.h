// The first question of a run with a person, before the wizard: whom to install for.
#pragma once

#include <windows.h>

#include "common/install_scope_kind.h"

enum class ScopeAnswer {
  AllUsers,
  CurrentUser,
  Cancelled,  // Cancel, Escape or the close box
  NotShown,   // the dialog could not be made: a failure, GetLastError tells why
};

// Shows the question, owned by owner, with the button of proposed as the proposal (the
// default button, which has the focus), and returns the user's answer.
ScopeAnswer AskScope(HWND owner, InstallScope proposed);
