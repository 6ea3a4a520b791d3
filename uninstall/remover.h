// Carries out a removal plan on the system: deletes the files, removes the folders that are
// empty, and deletes the registry keys that still belong to this installation. Nothing is
// removed through a link (a junction, a symbolic link or another reparse point), and
// nothing is removed recursively but a registry key of this installation.
#pragma once

#include <windows.h>

#include "uninstall/removal_plan.h"

class Leftovers;

struct Removal {
  const char* installDir;
  const char* programName;  // the uninstaller's file name
  bool silent;  // no window, no question: a file that cannot be deleted stops the removal
  // The temporary copy's folder, where the uninstaller's file in the installation goes
  // when its process still runs (it waits for the copy in a silent uninstall); null when
  // the program does not run as the copy.
  const char* copyFolder;
  char movedProgram[MAX_PATH];  // out: where that file went; empty when it did not move
};

// Removes what the plan names, in its order, with the progress window (unless silent), and
// sets each action's outcome. False when a
// file could not be deleted and the user pressed Cancel (in a silent run: at once); nothing
// after it is touched and the actions not reached stay Pending.
bool CarryOut(RemovalPlan& plan, Removal& removal);

// After a Cancel: the actions not reached whose things are gone become Absent, so that the
// plan's Trim leaves in the record exactly what is still there.
void MarkWhatIsGone(RemovalPlan& plan);

// What stayed after a complete run: the files, folders and keys that could not be removed
// and whatever the folders that stayed still hold (what the user made in them).
void CollectLeftovers(const RemovalPlan& plan, Leftovers& leftovers);
