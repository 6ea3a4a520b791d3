#include "tests/flows/setup_run.h"

#include "tests/support/host_path.h"

SetupRun::SetupRun(const std::string& arguments, const std::string& program) {
  std::string path = program.empty() ? HostPath(SETUP_EXE_PATH) : program;
  std::string commandLine = "\"" + path + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                 &startup, &process_);
}

SetupRun::~SetupRun() {
  if (process_.hProcess == nullptr) return;
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

int SetupRun::WaitForExit(DWORD timeoutMs) {
  if (process_.hProcess == nullptr) return -2;
  if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return int(code);
}
