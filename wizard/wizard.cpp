#include "wizard/wizard.h"

// The wizard's pages are not built yet: there is nothing to finish, so nothing is installed.
bool RunWizard(HWND) { return false; }
