// Whom the installation an uninstall removes is for, told from where it is: Setup writes no
// word of it into the record, whose places say it all the same.
#pragma once

#include "common/install_scope.h"

// The scope of the installation in installDir (its canonical form). For all users when the
// machine's Uninstall key names installDir as its location; else for the current user
// alone when that user's key (below HKEY_CURRENT_USER) does, or, with no key of either
// scope naming it (an uninstall killed after it deleted the key), when it lies in the user's
// program files folder; for all users otherwise. An installation for the user alone never
// needs administrator rights, and what its record names outside its own places (the
// machine's, another user's) is refused.
InstallScope InstallationScope(const char* installDir);
