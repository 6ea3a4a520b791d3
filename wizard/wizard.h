#pragma once

#include <windows.h>

// Runs the setup wizard as a modal property sheet owned by owner. True only when the user
// pressed Finish on the last page.
bool RunWizard(HWND owner);
