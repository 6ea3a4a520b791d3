#pragma once

#include "common/install_scope_kind.h"

// Looks for an earlier installation through the App Paths entry of the game and the version
// resource of its executable; fills the installed-version fields of setupState and proposes
// the installed directory as destination. Silent: anything missing means none was found.
void DetectPreviousInstall();

// Whether an installation of this or another version is there for the scope: what
// DetectPreviousInstall would find in that scope's places.
bool HasEarlierInstallation(InstallScope scope);
