#include "setup/wizard/unattended.h"

#include "common/exit_codes.h"
#include "common/run_log.h"
#include "common/system_paths.h"
#include "common/text.h"
#include "setup/catalogue.h"
#include "setup/state.h"
#include "setup/wizard/group_name.h"
#include "setup/wizard/warnings.h"

void TakeSwitches(const SetupOptions& options) {
  // In the one form of every path, as the wizard's choices: a short name given is recorded
  // by its long one; a group by the name of the folder Windows makes.
  if (options.hasDestination &&
      !CanonicalPath(options.destination, setupState.destinationDir,
                     sizeof setupState.destinationDir))
    CopyText(setupState.destinationDir, options.destination);
  if (options.hasGroup &&
      StoredGroupName(options.group, setupState.programGroup, sizeof setupState.programGroup) !=
          GroupNameFault::None)
    CopyText(setupState.programGroup, options.group);  // refused: by the page, or below
  if (options.noDesktop) setupState.desktopShortcut = false;
  if (setupState.mode != RunMode::Wizard) {
    setupState.showReadme = false;
    setupState.startGame = false;
  }
}

int DecideWithoutWizard(const SetupOptions& options) {
  char group[sizeof setupState.programGroup];
  if (options.hasGroup &&
      StoredGroupName(options.group, group, sizeof group) != GroupNameFault::None) {
    LogLine("Bad command line: the program group %s cannot be made", options.group);
    return ExitBadCommandLine;
  }
  if (!DestinationHasRoom()) {
    // Not the command line's fault when the destination is the earlier installation's.
    LogLine("%s: the destination %s is too long for the installation's files: at most %u "
            "characters", options.hasDestination ? "Bad command line" : "Error",
            setupState.destinationDir, unsigned(LongestDestination()));
    return options.hasDestination ? ExitBadCommandLine : ExitFailed;
  }
  const UsersPlaces places;
  if (!DestinationInScope(places)) {
    LogLine("%s: the destination %s lies outside your own folders (such as %s), where an "
            "installation for you alone goes",
            options.hasDestination ? "Bad command line" : "Error", setupState.destinationDir,
            places.profile());
    return options.hasDestination ? ExitBadCommandLine : ExitFailed;
  }
  if (!AcceptEarlierVersion(nullptr)) return ExitProductVersion;
  // The only question here without a fixed yes is the space's.
  if (!AcceptDestination(nullptr)) return ExitDiskFull;
  return ExitSuccess;
}
