// bench_driver: the Windows side of scripts/bench. Each command starts a program, works it
// like a user where it has windows, and prints what it measured as "name value" lines.
//   install <Setup.exe>  launch to the first page painted, then the wizard walked to Finish
//                        with the readme and the game off, and Finish to the program's end
//   memory <Setup.exe>   the same install, sampling the program's memory while it runs
//   run <program> [<arguments>]  launch to end of a program without a person at its windows
//   unattended <Setup.exe> <arguments>  the same for Setup.exe with its switches (/S, /P),
//                        from a clean prefix
// Every install of Setup.exe starts from a clean prefix: what an earlier one left (an NSIS
// peer's registration included, which Setup would take for an earlier installation) is
// removed first.
#include <windows.h>
#include <prsht.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "resources/ids.h"
#include "tests/support/program_run.h"
#include "tests/support/system.h"
#include "tests/support/wizard_driver.h"

namespace {

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

int Fail(const char* what) {
  fprintf(stderr, "bench_driver: %s\n", what);
  return 1;
}

// The sheet and its page have nothing left to paint.
bool Painted(HWND sheet) {
  HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  return IsWindowVisible(sheet) && page != nullptr && !GetUpdateRect(sheet, nullptr, FALSE) &&
         !GetUpdateRect(page, nullptr, FALSE);
}

// Walks the pages there are (a bench catalogue has no licence) to Finish, with the readme
// and the game off. Returns the moment Finish was pressed, or 0 when a page did not come.
double WalkToFinish(HWND sheet) {
  for (int pages = 0; pages < 10; ++pages) {
    int page = 0;
    for (DWORD start = GetTickCount(); page == 0 && GetTickCount() - start < 15000; Sleep(5))
      page = wizard::CurrentPage(sheet);
    if (page == IDD_PAGE_LICENSE) wizard::Click(sheet, IDC_LICENSE_ACCEPT);
    if (page == IDD_PAGE_READY) {
      for (int option : {IDC_READY_README, IDC_READY_START})
        if (wizard::PageControlVisible(sheet, option) && wizard::PageChecked(sheet, option))
          wizard::Click(sheet, option);
      double finish = Now();
      wizard::Press(sheet, PSBTN_FINISH);
      return finish;
    }
    if (page == 0) return 0;
    wizard::Press(sheet, PSBTN_NEXT);
    for (DWORD start = GetTickCount(); wizard::CurrentPage(sheet) == page;) {
      if (GetTickCount() - start > 15000) return 0;
      Sleep(5);
    }
  }
  return 0;
}

// Peak private bytes and peak working set of the process while it runs. The private bytes
// are sampled: Wine gives only their current value, no peak.
struct MemoryPeaks {
  SIZE_T privateBytes = 0;
  SIZE_T workingSet = 0;
};

void Sample(const ProgramRun& process, MemoryPeaks& peaks) {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process.handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters))
    return;
  // The commit charge: the process's private memory. Wine reports it only in this field.
  if (counters.PagefileUsage > peaks.privateBytes) peaks.privateBytes = counters.PagefileUsage;
  if (counters.PeakWorkingSetSize > peaks.workingSet) peaks.workingSet = counters.PeakWorkingSetSize;
}

int Install(const char* setupExe, bool sampleMemory) {
  RemoveInstalledProduct();
  double started = Now();
  ProgramRun setup(setupExe, "");
  if (!setup.started()) return Fail("cannot start Setup.exe");
  HWND sheet = wizard::WaitForSheet(setup.id());
  if (sheet == nullptr) return Fail("no wizard");
  WaitForInputIdle(setup.handle(), 10000);
  while (!Painted(sheet) && setup.WaitForExit(0) == -1) Sleep(1);
  double painted = Now();
  double finish = WalkToFinish(sheet);
  if (finish == 0) return Fail("the wizard did not reach Finish");
  MemoryPeaks peaks;
  int code;
  while ((code = setup.WaitForExit(sampleMemory ? 1 : 60000)) == -1) {
    if (Now() - finish > 120000) return Fail("the install did not end");
    Sample(setup, peaks);
  }
  double end = Now();
  if (code != 0) return Fail("the install failed");
  printf("launch_ms %.1f\ninstall_ms %.1f\n", painted - started, end - finish);
  if (sampleMemory)
    printf("private_bytes %zu\nworking_set_bytes %zu\n", size_t(peaks.privateBytes),
           size_t(peaks.workingSet));
  return 0;
}

int Run(int argc, char** argv, bool clean) {
  if (clean) RemoveInstalledProduct();
  std::string arguments;
  for (int i = 1; i < argc; ++i) arguments += std::string(i > 1 ? " " : "") + argv[i];
  double started = Now();
  ProgramRun program(argv[0], arguments);
  if (!program.started()) return Fail("cannot start the program");
  int code = program.WaitForExit(120000);
  if (code == -1) return Fail("the program did not end");
  double ended = Now();
  // A run that failed gives no figure: a quick failure is not a fast install.
  if (code != 0) return Fail("the program failed");
  printf("run_ms %.1f\n", ended - started);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "install" && argc == 3) return Install(argv[2], false);
  if (command == "memory" && argc == 3) return Install(argv[2], true);
  if (command == "run" && argc >= 3) return Run(argc - 2, argv + 2, false);
  if (command == "unattended" && argc >= 4) return Run(argc - 2, argv + 2, true);
  return Fail("usage: bench_driver install|memory <Setup.exe> | run <program> [<arguments>] | "
              "unattended <Setup.exe> <arguments>");
}
