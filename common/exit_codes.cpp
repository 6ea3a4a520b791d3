#include "common/exit_codes.h"

namespace {

struct Meaning {
  int code;
  const char* text;
};

const char* Find(const Meaning* table, int code) {
  for (; table->text != nullptr; ++table)
    if (table->code == code) return table->text;
  return "unknown";
}

const Meaning kSetup[] = {
    {ExitSuccess, "installed"},
    {ExitRestartNeeded, "installed; a restart finishes it"},
    {ExitUserCancelled, "cancelled by the user; nothing was installed"},
    {ExitFailed, "a step failed; nothing was installed"},
    {ExitAlreadyRunning, "another Setup or Uninstall of Tavlo is running"},
    {ExitLogFailure, "the log file cannot be written; nothing was installed"},
    {ExitProductVersion, "a newer or an incompatible earlier version is installed; nothing was installed"},
    {ExitBadCommandLine, "bad command line; nothing was changed"},
    {ExitDiskFull, "not enough free space; nothing was installed"},
    {ExitFileInUse, "a file to be replaced is in use; nothing was installed"},
    {0, nullptr},
};

const Meaning kUninstall[] = {
    {ExitSuccess, "removed"},
    {ExitRestartNeeded, "removed; a restart finishes it"},
    {ExitUserCancelled, "cancelled by the user"},
    {ExitFailed, "something could not be removed"},
    {ExitDamagedRecord, "the record is damaged or not Tavlo's; nothing was removed"},
    {ExitAlreadyRunning, "another Setup or Uninstall of Tavlo is running"},
    {ExitLogFailure, "the log file cannot be written; nothing was removed"},
    {ExitBadCommandLine, "bad command line; nothing was changed"},
    {0, nullptr},
};

// The Windows errors that tell these outcomes (winerror.h).
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kLockViolation = 33;
constexpr uint32_t kHandleDiskFull = 39;
constexpr uint32_t kDiskFull = 112;
constexpr uint32_t kCancelled = 1223;  // ERROR_CANCELLED

}  // namespace

const char* SetupExitMeaning(int code) { return Find(kSetup, code); }

const char* UninstallExitMeaning(int code) { return Find(kUninstall, code); }

int FailureExitCode(uint32_t windowsError) {
  switch (windowsError) {
    case kSharingViolation:
    case kLockViolation:
      return ExitFileInUse;
    case kDiskFull:
    case kHandleDiskFull:
      return ExitDiskFull;
    default:
      return ExitFailed;
  }
}

int ElevationFailureExitCode(uint32_t windowsError) {
  return windowsError == kCancelled ? ExitUserCancelled : ExitFailed;
}
