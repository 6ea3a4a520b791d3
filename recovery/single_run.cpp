#include "recovery/single_run.h"

namespace {

// In the global namespace, so that runs in every session of the machine see it.
constexpr const char* RunClaimName = "Global\\Quindle Software Tavlo Setup run";

}  // namespace

bool RunClaim::Take() {
  // Nobody ever waits for the mutex or owns it: only its existence counts. No handle: the
  // object exists but is out of reach, made by another run all the same.
  handle_.Reset(CreateMutexA(nullptr, FALSE, RunClaimName));
  if (handle_.valid() && GetLastError() != ERROR_ALREADY_EXISTS) return true;
  handle_.Reset(nullptr);
  return false;
}
