#include "common/elevation.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "common/handover.h"
#include "common/text.h"

namespace {

bool ProcessStart(HANDLE process, FILETIME& start) {
  FILETIME exited, kernel, user;
  return GetProcessTimes(process, &start, &exited, &kernel, &user);
}

// Which half of an administrator's pair of tokens the process runs with: the limited one,
// which Windows gives a process started without the prompt, the elevated (full) one, or
// neither (Default) where the user has no pair.
TOKEN_ELEVATION_TYPE ElevationType() {
  Handle token;
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  DWORD size = 0;
  if (!OpenOwnToken(token) ||
      !GetTokenInformation(token.get(), TokenElevationType, &type, sizeof type, &size))
    return TokenElevationTypeDefault;
  return type;
}

bool IsLimitedToken() { return ElevationType() == TokenElevationTypeLimited; }

}  // namespace

bool HasAdministratorRights() {
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof administrators;
  BOOL member = FALSE;
  // Null: the thread's impersonation token, else the process's own. A group held for
  // denying only does not count. Windows holds it so in a limited token; Wine 8 leaves it
  // enabled there, so the token's own word that it is the limited one counts too.
  return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) &&
         CheckTokenMembership(nullptr, administrators, &member) && member && !IsLimitedToken();
}

bool IsElevatedAboveTheUser() {
  return ElevationType() == TokenElevationTypeFull && HasAdministratorRights();
}

bool IsAdministratorsMember() {
  Handle token;
  if (!OpenOwnToken(token)) return false;
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenGroups, nullptr, 0, &size);
  std::unique_ptr<BYTE[]> room(new (std::nothrow) BYTE[size]);
  if (size == 0 || !room ||
      !GetTokenInformation(token.get(), TokenGroups, room.get(), size, &size))
    return false;
  const TOKEN_GROUPS* groups = reinterpret_cast<const TOKEN_GROUPS*>(room.get());
  for (DWORD i = 0; i < groups->GroupCount; ++i)
    if (IsWellKnownSid(groups->Groups[i].Sid, WinBuiltinAdministratorsSid)) return true;
  return false;
}

bool StartElevatedCopyOfSelf(const char* commandLine, HANDLE claim, Handle& process,
                             DWORD& error) {
  process.Reset(nullptr);
  error = ERROR_NOT_ENOUGH_MEMORY;
  Handover handover;
  handover.processId = GetCurrentProcessId();
  handover.claim = reinterpret_cast<uintptr_t>(claim);
  char program[MAX_PATH];
  const size_t size = strlen(commandLine) + 64;
  std::unique_ptr<char[]> parameters(new (std::nothrow) char[size]);
  if (!OwnProgramPath(program) || !parameters ||
      !FormatHandover(parameters.get(), size, handover) ||
      !AppendText(parameters.get(), size, "%s", commandLine))
    return false;
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof info;
  // No asynchronous start: the process handle is there when the call returns, and nothing
  // of the shell's runs on after it. No box of the shell's own: Windows' prompt says all.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = "runas";
  info.lpFile = program;
  info.lpParameters = parameters.get();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) {
    error = GetLastError();
    return false;
  }
  process.Reset(info.hProcess);
  if (process.valid()) return true;
  // Started through something that gave no process: it cannot be waited for, so its
  // outcome cannot be told.
  error = ERROR_INVALID_HANDLE;
  return false;
}

bool OwnProgramPath(char (&out)[MAX_PATH]) {
  DWORD length = GetModuleFileNameA(nullptr, out, sizeof out);
  return length > 0 && length < sizeof out;
}

DWORD ParentProcessId() {
  Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (bool more = snapshot.valid() && Process32First(snapshot.get(), &entry); more;
       more = Process32Next(snapshot.get(), &entry))
    if (entry.th32ProcessID == GetCurrentProcessId()) return entry.th32ParentProcessID;
  return 0;
}

bool OpenParentProcess(DWORD processId, DWORD access, Handle& parent) {
  parent.Reset(nullptr);
  if (processId == 0 || processId != ParentProcessId()) return false;
  parent.Reset(OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  FILETIME parentStart, ownStart;
  if (parent.valid() && ProcessStart(parent.get(), parentStart) &&
      ProcessStart(GetCurrentProcess(), ownStart) && CompareFileTime(&parentStart, &ownStart) <= 0)
    return true;
  parent.Reset(nullptr);
  return false;
}
