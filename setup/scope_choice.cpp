#include "setup/scope_choice.h"

ScopeChoice ChooseScope(const ScopeFacts& facts) {
  const bool switched =
      facts.chosen == ScopeSwitch::AllUsers || facts.chosen == ScopeSwitch::CurrentUser;
  const InstallScope named =
      facts.chosen == ScopeSwitch::CurrentUser ? InstallScope::CurrentUser : InstallScope::AllUsers;
  // Installed in one place only, that place is the one a new run must install over: the
  // other would leave two installations, each unaware of the other. Found in both (each
  // made by hand, or by another user's Setup run as that user), either may be chosen.
  if (facts.machineInstallation != facts.userInstallation) {
    const InstallScope earlier =
        facts.userInstallation ? InstallScope::CurrentUser : InstallScope::AllUsers;
    if (switched && named != earlier) return {ScopeOutcome::Contradicts, earlier};
    return {ScopeOutcome::Chosen, earlier};
  }
  if (switched) return {ScopeOutcome::Chosen, named};
  if (facts.mode != RunMode::Wizard) return {ScopeOutcome::Chosen, InstallScope::AllUsers};
  return {ScopeOutcome::Ask,
          facts.administrator ? InstallScope::AllUsers : InstallScope::CurrentUser};
}
