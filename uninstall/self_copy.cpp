#include "uninstall/self_copy.h"

#include <cstdint>
#include <cstring>

#include "common/exit_codes.h"
#include "common/text.h"

namespace {

// Deleted now, or at the next restart when the system keeps it (a running program's file,
// a folder that is a process's current directory).
void DeleteNowOrAtRestart(const char* path, bool folder) {
  if (folder ? RemoveDirectoryA(path) : DeleteFileA(path)) return;
  MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

TempCopy::~TempCopy() {
  if (process_.valid() || program_[0] == '\0') return;
  DeleteFileA(program_);
  RemoveDirectoryA(folder_);
}

bool TempCopy::Create(const char* program) {
  char temp[MAX_PATH];
  DWORD length = GetTempPathA(sizeof temp, temp);
  if (length == 0 || length >= sizeof temp) return false;
  CopyText(folder_, temp);
  const char* name = strrchr(program, '\\');
  name = name != nullptr ? name + 1 : program;
  // A folder of our own, never one that already exists: nobody else can have put a file
  // (a DLL the copy might load) into it.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char folder[MAX_PATH];
    if (!FormatText(folder, sizeof folder, "%sTavloUninstall%lu.%u", temp,
                    GetCurrentProcessId(), attempt))
      return false;
    if (!CreateDirectoryA(folder, nullptr)) continue;
    CopyText(folder_, folder);
    if (FormatText(program_, sizeof program_, "%s\\%s", folder_, name) &&
        CopyFileA(program, program_, TRUE))
      return true;
    program_[0] = '\0';
    RemoveDirectoryA(folder_);
    CopyText(folder_, temp);
    return false;
  }
  return false;
}

bool TempCopy::Start(const char* installDir, bool silent, const char* log) {
  // The copy waits for this process through a handle it inherits.
  Handle self;
  if (!silent) {
    HANDLE duplicate = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                         &duplicate, SYNCHRONIZE, TRUE, 0))
      return false;
    self.Reset(duplicate);
  }
  // Kernel handles fit 32 bits on every Windows, 64-bit included.
  char wait[32] = "";
  if (self.valid())
    FormatText(wait, sizeof wait, "/WAIT=%lu ",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(self.get())));
  char logSwitch[MAX_PATH + 10] = "";
  if (*log != '\0') FormatText(logSwitch, sizeof logSwitch, "/LOG=\"%s\" ", log);
  char commandLine[4 * MAX_PATH];
  if (!FormatText(commandLine, sizeof commandLine, "\"%s\" %s/COPY %s%s/D=%s", program_,
                  silent ? "/S " : "", wait, logSwitch, installDir))
    return false;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  // Inherited too: the run's claim (recovery/single_run.h), held by the copy from its start
  // to its end, however long it outlives this process.
  if (!CreateProcessA(program_, commandLine, nullptr, nullptr, TRUE, 0, nullptr, folder_,
                      &startup, &started))
    return false;
  Handle thread(started.hThread);
  process_.Reset(started.hProcess);
  return true;
}

int TempCopy::Wait() {
  DWORD code = ExitFailed;
  if (WaitForSingleObject(process_.get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process_.get(), &code))
    return ExitFailed;
  return static_cast<int>(code);
}

void RemoveOwnCopy(const char* movedProgram) {
  char program[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  if (length == 0 || length >= sizeof program) return;
  if (movedProgram[0] != '\0') DeleteNowOrAtRestart(movedProgram, false);
  DeleteNowOrAtRestart(program, false);
  CutAtLastBackslash(program);
  DeleteNowOrAtRestart(program, true);
}
