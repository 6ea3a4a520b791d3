// Whom a run installs for, decided before anything else looks at the machine: an earlier
// installation keeps its scope (earlier versions installed for all users only); otherwise
// /ALLUSERS or /CURRENTUSER chooses, and without either the wizard asks, proposing all
// users to an administrator and the user alone to anyone else. /S and /P without either
// install for all users, as they always did. Apart from the platform: tested natively.
#pragma once

#include "common/install_scope_kind.h"
#include "setup/command_line.h"

struct ScopeFacts {
  ScopeSwitch chosen = ScopeSwitch::None;  // from the command line
  RunMode mode = RunMode::Wizard;
  bool machineInstallation = false;  // an earlier installation for all users
  bool userInstallation = false;     // an earlier installation for this user alone
  bool administrator = false;        // the user is one of the administrators
};

enum class ScopeOutcome {
  Chosen,       // scope it is
  Ask,          // the user is asked, scope proposed
  Contradicts,  // the switch names the other scope than the earlier installation's
};

struct ScopeChoice {
  ScopeOutcome outcome;
  InstallScope scope;
};

ScopeChoice ChooseScope(const ScopeFacts& facts);
