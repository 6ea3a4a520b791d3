// How both programs end: the exit code tells whoever started them (a person's shell, a
// package manager, a deployment tool) what happened. MSI's numbers where MSI has that
// meaning, so that deployment tools read them without a table; Windows' own error codes
// otherwise.
#pragma once

#include <cstdint>

constexpr int ExitSuccess = 0;              // done
constexpr int ExitFileInUse = 32;           // ERROR_SHARING_VIOLATION: a file to replace is in use
constexpr int ExitDiskFull = 112;           // ERROR_DISK_FULL: not enough free space
constexpr int ExitUserCancelled = 1602;     // ERROR_INSTALL_USEREXIT
constexpr int ExitFailed = 1603;            // ERROR_INSTALL_FAILURE
constexpr int ExitDamagedRecord = 1610;     // ERROR_BAD_CONFIGURATION: Uninstall.dat unusable
constexpr int ExitAlreadyRunning = 1618;    // ERROR_INSTALL_ALREADY_RUNNING
constexpr int ExitLogFailure = 1622;        // ERROR_INSTALL_LOG_FAILURE
constexpr int ExitProductVersion = 1638;    // ERROR_PRODUCT_VERSION: newer or incompatible
constexpr int ExitBadCommandLine = 1639;    // ERROR_INVALID_COMMAND_LINE
constexpr int ExitRestartNeeded = 3010;     // ERROR_SUCCESS_REBOOT_REQUIRED

// What an exit code of Setup.exe, or of Uninstall.exe, means, in a few words for the last
// line of a log; "unknown" for a code the program does not end with.
const char* SetupExitMeaning(int code);
const char* UninstallExitMeaning(int code);

// The exit code of a run that failed and was undone, from the Windows error of its failure
// (0: it had none): a file held by another program, a full disk, or any other failure.
int FailureExitCode(uint32_t windowsError);

// The exit code of a first process whose start of itself with administrator rights failed
// with the Windows error: cancelled when the user refused Windows' prompt
// (ERROR_CANCELLED), failed for any other reason.
int ElevationFailureExitCode(uint32_t windowsError);
