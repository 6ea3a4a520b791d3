// The first question of a run with a person, before the wizard: whom to install for.
#pragma once

#include <windows.h>

#include "common/install_scope_kind.h"

// Shows the question, owned by owner, with the button of scope as the proposal (the default
// button, which has the focus). True with scope set to the user's choice; false when the
// user cancelled, or the dialog could not be shown (scope then unchanged).
bool AskScope(HWND owner, InstallScope& scope);
