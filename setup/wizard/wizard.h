// setup/wizard: the wizard that collects the user's choices into setupState: the sheet and
// its pages, the warning dialogs, the folder pickers, the free-space check, the licence text.
#pragma once

#include <windows.h>

// Runs the setup wizard as a modal property sheet owned by owner. True only when the user
// pressed Finish on the last page.
bool RunWizard(HWND owner);
