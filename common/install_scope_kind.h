// Whom an installation is for: everybody on the machine, or the user who installs it alone.
// Apart from the platform, so that the choice between them is tested natively.
#pragma once

enum class InstallScope { AllUsers, CurrentUser };
