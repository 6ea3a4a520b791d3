// Setup's command line, read apart from the platform. Started by a person it has none; an
// administrator or a package manager installs with it, unattended:
//
//   /S            silent: no window at all; the wizard's defaults, changed by the switches
//   /P            like /S, but with the progress window and its Cancel
//   /D=path       the destination; must come last: it takes the rest of the line, spaces
//                 included, without quotes (the convention tools know from NSIS)
//   /GROUP=name   the program group
//   /NODESKTOP    no desktop shortcut
//   /LOG=path     a plain-text log of the run, in any mode
//   /ALLUSERS     install for all users (administrator rights needed)
//   /CURRENTUSER  install for the user who runs Setup alone
//   /?            the list of switches
//   /HANDOVER=n:h Setup's own, never typed: the first process, started without
//                 administrator rights, starts itself again with them and this switch
//                 (common/handover.h)
//
// Switches are read in any letter case; the other arguments are split and quoted as Windows
// programs split theirs (common/arguments.h).
#pragma once

#include <cstddef>

#include "common/handover.h"

enum class RunMode {
  Wizard,    // a person answers the wizard
  Silent,    // /S
  Progress,  // /P
};

enum class CommandLineFault {
  None,
  NotOurs,   // an argument that is none of the switches
  BadValue,  // a switch of ours with a value that cannot be used
  TwoModes,  // both /S and /P
  TwoScopes,  // both /ALLUSERS and /CURRENTUSER
};

// Whom the command line installs for.
enum class ScopeSwitch {
  None,
  AllUsers,     // /ALLUSERS
  CurrentUser,  // /CURRENTUSER
  Both,         // both: neither counts
};

struct SetupOptions {
  SetupOptions() {}  // built by code, not copied from a stored image (README, "Size")
  RunMode mode = RunMode::Wizard;
  bool help = false;
  bool noDesktop = false;
  ScopeSwitch scope = ScopeSwitch::None;
  // Each value is present only when it was given and usable.
  bool hasDestination = false;
  char destination[324] = "";
  bool hasGroup = false;
  char group[259] = "";  // at most 258 characters, as the wizard's group page takes
  bool hasLog = false;
  char log[260] = "";
  bool hasHandover = false;
  Handover handover;
  // The first fault, with the argument that has it (cut when long). The switches around it
  // are still read: without /S or /P what is not usable is only passed over.
  CommandLineFault fault = CommandLineFault::None;
  char faultArgument[128] = "";
};

// Reads the command line (without the program's own name, as WinMain receives it).
SetupOptions ParseSetupCommandLine(const char* line);

// Whether path can be the destination as it is: a full path on a drive ("C:\Games\Tavlo")
// below its root, of at most 323 characters, whose folders Windows can make as they are
// named: none empty, "." or "..", none ending in a dot or a space, none holding < > : " / \ |
// ? * or a control character.
bool IsUsableDestination(const char* path);
