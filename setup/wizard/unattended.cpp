#include "setup/wizard/unattended.h"

#include "common/exit_codes.h"
#include "common/run_log.h"
#include "common/text.h"
#include "setup/state.h"
#include "setup/wizard/group_name.h"
#include "setup/wizard/warnings.h"

void TakeSwitches(const SetupOptions& options) {
  if (options.hasDestination) CopyText(setupState.destinationDir, options.destination);
  if (options.hasGroup) CopyText(setupState.programGroup, options.group);
  if (options.noDesktop) setupState.desktopShortcut = false;
  if (setupState.mode != RunMode::Wizard) {
    setupState.showReadme = false;
    setupState.startGame = false;
  }
}

int DecideWithoutWizard(const SetupOptions& options) {
  if (options.hasGroup && CheckGroupName(options.group) != GroupNameFault::None) {
    LogLine("Bad command line: the program group %s cannot be made", options.group);
    return ExitBadCommandLine;
  }
  if (!AcceptEarlierVersion(nullptr)) return ExitProductVersion;
  // The only question here without a fixed yes is the space's.
  if (!AcceptDestination(nullptr)) return ExitDiskFull;
  return ExitSuccess;
}
