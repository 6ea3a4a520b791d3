#include "tests/support/program_run.h"

#include <tlhelp32.h>

#include "common/text.h"
#include "tests/support/driver.h"

ProgramRun::ProgramRun(const std::string& program, const std::string& arguments,
                       const std::string& workdir, HANDLE inherited, RunAs as) {
  std::string commandLine = "\"" + program + "\" " + arguments;
  InheritOnly only(inherited);
  STARTUPINFOEXA startup = {};
  startup.StartupInfo.cb = inherited != nullptr ? sizeof startup : sizeof startup.StartupInfo;
  startup.lpAttributeList = only.get();
  PROCESS_INFORMATION process = {};
  Handle limited(as == RunAs::LimitedUser ? LimitedToken() : nullptr);
  if ((inherited != nullptr && only.get() == nullptr) ||
      (as == RunAs::LimitedUser && !limited.valid()) ||
      !CreateProcessAsUserA(limited.get(), nullptr, commandLine.data(), nullptr, nullptr,
                            inherited != nullptr,
                            inherited != nullptr ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr,
                            workdir.empty() ? nullptr : workdir.c_str(), &startup.StartupInfo,
                            &process))
    return;
  process_.Reset(process.hProcess);
  thread_.Reset(process.hThread);
  id_ = process.dwProcessId;
}

namespace {

// Ends the process with that id, if it still runs, and waits for its end.
void EndProcess(DWORD processId) {
  Handle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
  if (process.valid() && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 5000);
  }
}

}  // namespace

RunAs DefaultRunAs() {
  char value[16] = "";
  const DWORD length = GetEnvironmentVariableA("SETUP_TESTS_RUN_AS", value, sizeof value);
  return length > 0 && length < sizeof value && EqualsNoCase(value, "limited")
             ? RunAs::LimitedUser
             : RunAs::Administrator;
}

ProgramRun::~ProgramRun() {
  if (!started()) return;
  // The elevated process first: the program it handed its run to would end with its code.
  for (DWORD id : RunOf(id_))
    if (id != id_) EndProcess(id);
  EndProcess(id_);
}

void ProgramRun::KillRun() {
  if (started()) EndProcess(RunOf(id_).back());
}

int ProgramRun::WaitForExit(DWORD timeoutMs) {
  if (!started()) return -2;
  if (WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return int(code);
}

std::string ProgramRun::Fate() {
  int code = WaitForExit(0);
  if (code == -2) return "never started";
  if (code != -1) return "ended with " + std::to_string(code);
  std::string fate = "still runs, showing " + driver::WindowsOf(id_);
  for (DWORD id : RunOf(id_))
    if (id != id_) fate += "; the elevated process it started shows " + driver::WindowsOf(id);
  return fate;
}

HANDLE LimitedToken() {
  HANDLE own = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) return nullptr;
  Handle token(own);
  TOKEN_LINKED_TOKEN linked = {};
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenLinkedToken, &linked, sizeof linked, &size))
    return nullptr;
  return linked.LinkedToken;
}

bool ProcessHasAdministratorRights(DWORD processId) {
  Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  HANDLE token = nullptr;
  if (!process.valid() || !OpenProcessToken(process.get(), TOKEN_QUERY | TOKEN_DUPLICATE, &token))
    return false;
  Handle owned(token);
  // As the programs judge it (common/elevation.h): Wine 8 leaves the administrators' group
  // enabled in a limited token, which Windows holds for denying only.
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  DWORD size = 0;
  if (GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size) &&
      type == TokenElevationTypeLimited)
    return false;
  // CheckTokenMembership takes an impersonation token.
  HANDLE copy = nullptr;
  if (!DuplicateToken(token, SecurityIdentification, &copy)) return false;
  Handle impersonation(copy);
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
    return false;
  BOOL member = FALSE;
  if (!CheckTokenMembership(impersonation.get(), administrators, &member)) member = FALSE;
  FreeSid(administrators);
  return member != FALSE;
}

namespace {

template <class Visit>
void ForEachProcess(Visit visit) {
  Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (bool more = snapshot.valid() && Process32First(snapshot.get(), &entry); more;
       more = Process32Next(snapshot.get(), &entry))
    visit(entry);
}

}  // namespace

DWORD ParentOf(DWORD processId) {
  DWORD parent = 0;
  ForEachProcess([&](const PROCESSENTRY32& entry) {
    if (entry.th32ProcessID == processId) parent = entry.th32ParentProcessID;
  });
  return parent;
}

std::vector<DWORD> ChildrenOf(DWORD parent, const std::string& name) {
  std::vector<DWORD> children;
  ForEachProcess([&](const PROCESSENTRY32& entry) {
    if (entry.th32ParentProcessID == parent && EqualsNoCase(entry.szExeFile, name.c_str()))
      children.push_back(entry.th32ProcessID);
  });
  return children;
}

namespace {

// The full path of the program file of the process with that id; empty when it cannot be
// opened.
std::string ProgramPathOf(DWORD processId) {
  Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  char path[MAX_PATH * 2];
  DWORD size = sizeof path;
  if (!process.valid() || !QueryFullProcessImageNameA(process.get(), 0, path, &size)) return "";
  return std::string(path, size);
}

}  // namespace

std::vector<DWORD> RunOf(DWORD processId) {
  std::vector<DWORD> run{processId};
  const std::string program = ProgramPathOf(processId);
  if (program.empty()) return run;
  // The same file, not only the same name: the uninstaller's temporary copy, which it starts
  // to do the removal, is its own run with windows of its own.
  for (DWORD child : ChildrenOf(processId, program.substr(program.rfind('\\') + 1)))
    if (EqualsNoCase(ProgramPathOf(child).c_str(), program.c_str())) run.push_back(child);
  return run;
}

DWORD WaitForElevated(ProgramRun& first, const char* name) {
  DWORD child = 0;
  driver::WaitUntil(
      [&] {
        std::vector<DWORD> children = ChildrenOf(first.id(), name);
        if (!children.empty()) child = children.front();
        return child != 0 || first.WaitForExit(0) != -1;
      },
      30000);
  return child;
}
