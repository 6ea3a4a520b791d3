#include "tests/support/program_run.h"

ProgramRun::ProgramRun(const std::string& program, const std::string& arguments,
                       const std::string& workdir) {
  std::string commandLine = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                 workdir.empty() ? nullptr : workdir.c_str(), &startup, &process_);
}

ProgramRun::~ProgramRun() {
  if (process_.hProcess == nullptr) return;
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

int ProgramRun::WaitForExit(DWORD timeoutMs) {
  if (process_.hProcess == nullptr) return -2;
  if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return int(code);
}
