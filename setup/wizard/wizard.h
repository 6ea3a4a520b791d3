// setup/wizard: the wizard that collects the user's choices into setupState: the sheet and
// its pages, the warning dialogs, the folder pickers, the free-space check, the licence text.
#pragma once

#include <windows.h>

enum class WizardEnd {
  Finish,    // the user pressed Finish on the last page
  Cancel,    // a confirmed Cancel, or Exit Setup in a warning
  NotShown,  // the sheet could not run
};

// Runs the setup wizard as a modal property sheet owned by owner.
WizardEnd RunWizard(HWND owner);
