// setup: Setup.exe's entry point and the base its wizard, install, progress window and
// journal stand on (this record, the catalogue, detection, the error box, the payload).
//
// The one process-wide record of a run: the user's choices, what is known about an earlier
// installation, and the objects that live while the install runs. Touched only from the
// program's single thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/install_scope.h"
#include "setup/command_line.h"

class Progress;
class Log;

struct SetupState {
  // Built by code: without a constructor of its own, the object would be stored whole in
  // the program (2 KB, nearly all zeros) to be copied from (see README, "Size").
  SetupState() {}
  HINSTANCE instance = nullptr;
  RunMode mode = RunMode::Wizard;  // from the command line: who answers, what is shown
  // Whom the installation is for, decided before anything else looks at the machine.
  InstallScope scope = InstallScope::AllUsers;
  char destinationDir[324] = "";
  char programGroup[260] = "";
  char installedDir[324] = "";  // directory of the earlier installation, if any
  uint32_t installedVersionMS = 0;
  uint32_t installedVersionLS = 0;
  char installedVersionText[64] = "";  // its ProductVersion text, at most 63 characters
  bool newerInstalled = false;
  bool earlierInstalled = false;
  bool desktopShortcut = true;
  bool showReadme = true;
  bool startGame = true;
  int32_t readmeIndex = -1;  // catalogue row of the readme, or -1
  // The process the user started, which started this one with administrator rights and
  // starts what the run chose at its end (setup/handover/handover.h); 0 when this process is the
  // only one.
  DWORD firstProcessId = 0;
  int32_t spaceNeeded = 0;   // bytes, from the catalogue
  // Shared path buffers; no value survives from one operation to the next.
  char scratchPath[520] = "";
  char scratchPath2[520] = "";
  IMalloc* shellAllocator = nullptr;  // frees the shell's item-id lists
  HFONT titleFont = nullptr;          // bold font of the wizard's page titles
  Progress* progress = nullptr;       // set while the install runs
  Log* log = nullptr;                 // set while the install runs
  bool cancelRequested = false;       // a confirmed Cancel; never cleared
  // The run's first failure, reported through ReportError, with its Windows error (0: the
  // failure had none): what the exit code is told from.
  bool failed = false;
  DWORD failureError = 0;
};

extern SetupState setupState;

// The places of the run's scope: where everything it installs goes.
inline const ScopePlaces& RunPlaces() { return ScopePlacesOf(setupState.scope); }

// Copies the default destination of the run's scope and the program group into the record.
void SetDefaultChoices();

// Puts every field back to its initial value, defaults included; tests start each case
// from here.
void ResetSetupState();

// Adds the catalogue's space estimate to spaceNeeded.
void EstimateInstallSize();

// Sets readmeIndex to the first catalogue row with FlagReadme, or -1.
void FindReadmeRow();
