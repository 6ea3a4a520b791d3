#include "recovery/single_run.h"

#include <winternl.h>

#include "common/elevation.h"
#include "common/install_scope.h"
#include "common/system_dll.h"
#include "common/text.h"

namespace {

// In the global namespace, so that runs in every session of the machine see it; the system
// keeps such an object under \BaseNamedObjects. A user's claim adds a blank and the user's
// SID to the machine's name.
constexpr const char* RunClaimName = "Global\\Quindle Software Tavlo Setup run";
constexpr const char* RunClaimObject = "\\BaseNamedObjects\\Quindle Software Tavlo Setup run";
constexpr size_t ClaimNameSize = 64 + SidTextSize;

// The name of the claim of the user this process runs as: prefix, then the user's SID.
bool UsersClaimName(const char* prefix, char (&out)[ClaimNameSize]) {
  char user[SidTextSize];
  return CurrentUserSid(user) && FormatText(out, sizeof out, "%s %s", prefix, user);
}

bool Equals(const UNICODE_STRING& text, const char* ascii) {
  size_t length = text.Length / sizeof(WCHAR);
  for (size_t i = 0; i < length; ++i)
    if (ascii[i] == '\0' || text.Buffer[i] != WCHAR(static_cast<unsigned char>(ascii[i])))
      return false;
  return ascii[length] == '\0';
}

// What the system itself says of the object behind a handle of this process: its type and
// its full name, which no process can set but by making the object. The machine's claim or
// this process's user's.
bool IsClaimObject(HANDLE handle) {
  char usersClaim[ClaimNameSize];
  auto query = SYSTEM_FUNCTION(GetModuleHandleA("ntdll.dll"), NtQueryObject);
  union {
    PUBLIC_OBJECT_TYPE_INFORMATION type;
    OBJECT_NAME_INFORMATION name;
    BYTE room[1024];
  } info;
  ULONG size = 0;
  return query != nullptr &&
         NT_SUCCESS(query(handle, ObjectTypeInformation, &info, sizeof info, &size)) &&
         Equals(info.type.TypeName, "Mutant") &&
         NT_SUCCESS(query(handle, ObjectNameInformation, &info, sizeof info, &size)) &&
         (Equals(info.name.Name, RunClaimObject) ||
          (UsersClaimName(RunClaimObject, usersClaim) && Equals(info.name.Name, usersClaim)));
}

}  // namespace

bool RunClaim::Take() { return TakeNamed(RunClaimName); }

bool RunClaim::TakeUsers() {
  char name[ClaimNameSize];
  handle_.Reset(nullptr);
  return UsersClaimName(RunClaimName, name) && TakeNamed(name);
}

bool RunClaim::TakeNamed(const char* name) {
  // Nobody ever waits for the mutex or owns it: only its existence counts. No handle: the
  // object exists but is out of reach, made by another run all the same.
  handle_.Reset(CreateMutexA(nullptr, FALSE, name));
  if (handle_.valid() && GetLastError() != ERROR_ALREADY_EXISTS) return true;
  handle_.Reset(nullptr);
  return false;
}

bool RunClaim::Adopt(HANDLE handed) {
  handle_.Reset(nullptr);
  DWORD flags = 0;
  if (!GetHandleInformation(handed, &flags) || !IsClaimObject(handed)) return false;
  // Handed down by inheritance: nothing this process starts gets it in turn.
  SetHandleInformation(handed, HANDLE_FLAG_INHERIT, 0);
  handle_.Reset(handed);
  return true;
}

bool RunClaim::AdoptFrom(const Handover& handover) {
  handle_.Reset(nullptr);
  Handle parent;
  if (!OpenParentProcess(handover.processId, PROCESS_DUP_HANDLE, parent)) return false;
  HANDLE duplicate = nullptr;
  if (!DuplicateHandle(parent.get(), reinterpret_cast<HANDLE>(uintptr_t(handover.claim)),
                       GetCurrentProcess(), &duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS))
    return false;
  // Ours on every path: closed here unless the claim takes it.
  Handle copy(duplicate);
  if (!Adopt(copy.get())) return false;
  copy.Release();
  return true;
}
