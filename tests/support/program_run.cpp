#include "tests/support/program_run.h"

#include "tests/support/driver.h"

ProgramRun::ProgramRun(const std::string& program, const std::string& arguments,
                       const std::string& workdir) {
  std::string commandLine = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workdir.empty() ? nullptr : workdir.c_str(), &startup, &process))
    return;
  process_.Reset(process.hProcess);
  thread_.Reset(process.hThread);
  id_ = process.dwProcessId;
}

ProgramRun::~ProgramRun() {
  if (started() && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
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
  return "still runs, showing " + driver::WindowsOf(id_);
}
