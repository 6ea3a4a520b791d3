#include "tests/support/program_run.h"

#include "tests/support/driver.h"

ProgramRun::ProgramRun(const std::string& program, const std::string& arguments,
                       const std::string& workdir, HANDLE inherited) {
  std::string commandLine = "\"" + program + "\" " + arguments;
  InheritOnly only(inherited);
  STARTUPINFOEXA startup = {};
  startup.StartupInfo.cb = inherited != nullptr ? sizeof startup : sizeof startup.StartupInfo;
  startup.lpAttributeList = only.get();
  PROCESS_INFORMATION process = {};
  if ((inherited != nullptr && only.get() == nullptr) ||
      !CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, inherited != nullptr,
                      inherited != nullptr ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr,
                      workdir.empty() ? nullptr : workdir.c_str(), &startup.StartupInfo,
                      &process))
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
