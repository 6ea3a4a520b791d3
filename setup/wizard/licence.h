#pragma once

#include <windows.h>

// Fills the licence page's edit control with the text of the first catalogue row with
// FlagLicense, inflated from its payload resource. Silent: the control stays empty when
// there is nothing to show.
void LoadLicenseText(HWND edit);
