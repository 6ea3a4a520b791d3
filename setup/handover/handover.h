// Setup started without administrator rights: the first process (the one the user started)
// starts itself again with them and waits; the elevated process does the run. What the run
// starts at its end (the readme, the game) the first process starts, as the user who started
// Setup, never the elevated process: otherwise the game would run as the administrator, with
// that profile's settings and saved games, and could not take a file dragged from Explorer.
//
// The elevated process asks for it through a pipe that the first process made before it
// started it, named after the first process's id. The first process acts only on a request
// whose sender the system names as the process it started, and starts nothing but the
// installation's readme and Tavlo.exe; the elevated process sends only to the process the
// system names as the pipe's server.
#pragma once

#include <windows.h>

#include "setup/command_line.h"

// In the first process, which holds the run's claim (claim) and has its log begun: starts
// Setup again with administrator rights, with its own command line after the hand-over
// switch, serves its request while it runs, then starts what it asked and ends with its exit
// code. A refused prompt ends with ExitUserCancelled, any other failure to start with
// ExitFailed; nothing is changed then.
int HandOverToElevatedProcess(const char* commandLine, const SetupOptions& options,
                              HANDLE claim);

// At the end of a finished install: opens the readme and starts the game as the run chose,
// from the installation's directory, always as the user: in an elevated process that a first
// process started, by asking that process (setupState.firstProcessId) to do it; in one that
// was started with administrator rights above the user's, through the desktop's shell
// (setup/handover/users_shell.h). Nothing is started when neither can be asked: never as the
// administrator in the user's place. The log says which.
void StartChosenPrograms();
