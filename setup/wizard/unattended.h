// The run's choices from the command line: the wizard's proposals when a person answers it,
// the choices themselves without one (/S, /P), where the wizard's questions get their fixed
// answers.
#pragma once

#include "setup/command_line.h"

// Puts what the switches choose into setupState, over the defaults and the earlier
// installation's directory: the destination (/D=), the program group (/GROUP=), no desktop
// shortcut (/NODESKTOP). Without the wizard, neither the readme nor the game is started.
void TakeSwitches(const SetupOptions& options);

// Without the wizard: the checks and questions the wizard's pages would make, answered as
// the dialogs recommend, each in the log. ExitSuccess when the install may go on;
// ExitBadCommandLine for a group the wizard's page would refuse or a destination (/D=) too
// long for the installation's paths (ExitFailed for the earlier installation's directory),
// ExitProductVersion for a newer or incompatible version installed, ExitDiskFull for too
// little space.
int DecideWithoutWizard(const SetupOptions& options);
