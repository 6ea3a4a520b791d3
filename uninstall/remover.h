// Carries out a removal plan on the system: deletes the files, removes the folders that are
// empty, and deletes the registry keys that still belong to this installation. Nothing is
// removed through a link (a junction, a symbolic link or another reparse point): every
// file and folder is deleted through a handle whose final path was checked (see
// uninstall/safe_delete.h). Nothing is removed recursively but a registry key of this
// installation.
#pragma once

#include <windows.h>

#include "uninstall/removal_plan.h"
#include "uninstall/safe_delete.h"

class Leftovers;

struct Removal {
  bool silent;  // no window, no question: a file that cannot be deleted stops the removal
  // The temporary copy's folder, where the uninstaller's file in the installation goes
  // when its process still runs (it waits for the copy in a silent uninstall); null when
  // the program does not run as the copy.
  const char* copyFolder;
  char movedProgram[MAX_PATH];  // out: where that file went; empty when it did not move
  // out: the fresh name beside itself that the uninstaller's file took, from another volume
  // than the copy's, to be deleted at the next restart; empty when none.
  char aside[MAX_PATH];
  // out: the installation directory's final path when the removal began (empty when it
  // could not be opened), which it must still have for its record to be written there.
  char installFinal[FinalPathSize];
  // The root of the installation's registry keys: its scope's.
  HKEY root = HKEY_LOCAL_MACHINE;
};

enum class Ending {
  // Everything was tried, the uninstall itself included; what stayed is the user's, or
  // could not be removed at the very end.
  Finished,
  // Something the record names stayed, or the Uninstall key could not be deleted: so did
  // the uninstall itself (the uninstaller, its record and their folder, and the key unless
  // it went), so that it can be run again.
  Kept,
  // A file could not be deleted and the user pressed Cancel (in a silent run: at once);
  // nothing after it was touched and the actions not reached stay Pending.
  Cancelled,
};

// Removes what the plan names, in its order, with the progress window (unless silent), and
// sets each action's outcome; each item's line goes to the log as soon as it is known. Ended
// before the plan's end, the actions not reached and those that stayed whose things are
// gone since are Absent, so that the plan's Trim leaves in the record exactly what is still
// there.
Ending CarryOut(RemovalPlan& plan, Removal& removal);

// What stayed: the files, folders and keys that could not be removed or were refused, and
// whatever the folders that stayed still hold (what the user made in them, which is no
// failure: see Leftovers).
void CollectLeftovers(const RemovalPlan& plan, const Removal& removal, Leftovers& leftovers);
