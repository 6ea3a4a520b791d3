#include "recovery/single_run.h"

namespace {

// In the global namespace, so that runs in every session of the machine see it.
constexpr const char* RunClaimName = "Global\\Quindle Software Tavlo Setup run";

}  // namespace

bool RunClaim::Take() {
  // Nobody ever waits for the mutex or owns it: only its existence counts.
  HANDLE claim = CreateMutexA(nullptr, FALSE, RunClaimName);
  // No handle: the object exists but is out of reach, made by another run all the same.
  if (claim == nullptr) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(claim);
    return false;
  }
  handle_.Reset(claim);
  return true;
}
