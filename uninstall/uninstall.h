// uninstall: Uninstall.exe, which reads Uninstall.dat and removes the installation.
//
// The two parts of an uninstall. The first process, started by the user, checks the record,
// asks, and hands the work to a temporary copy of itself; the copy removes the installation
// and then itself. Started without administrator rights, the program the user started only
// starts its own file again with them and ends with that process's code (uninstall/main.cpp);
// that process is the first process here.
#pragma once

#include <windows.h>

#include "common/install_scope.h"
#include "uninstall/command_line.h"

// The exit codes of both processes (common/exit_codes.h): ExitSuccess when everything
// recorded is gone (for a first process that is not silent: the copy started);
// ExitUserCancelled when the user said No or cancelled; ExitFailed when something could not
// be removed, or the copy could not be made or started; ExitDamagedRecord when there is no
// usable record and nothing was removed. A silent uninstall's first process ends with its
// copy's.

// Whether removing an installation of the scope takes administrator rights: one for all
// users has its files in a folder that only administrators change and its keys under
// HKEY_LOCAL_MACHINE; one for the user alone lies in that user's own places.
bool NeedsAdministratorRights(InstallScope scope);

// The folder of the installation to remove, in its canonical form: options.directory, or
// for the first process (options.directory null) the folder of its own program. False when
// neither can be told.
bool InstallationFolder(const Options& options, char (&out)[MAX_PATH]);

// The first process: options.directory is null. Its copy is given a handle to claim, the
// run's claim that no other Setup or Uninstall runs.
int StartUninstall(const Options& options, HANDLE claim);

// The removal of the installation of the scope in options.directory, in the temporary copy
// (or in place, without /COPY).
int RemoveInstallation(const Options& options, InstallScope scope);
