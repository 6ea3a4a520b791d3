#include "install/install.h"

// The install sequence is not built yet; the wizard never finishes, so this is never
// reached with real choices.
bool RunInstall(HWND) { return false; }
