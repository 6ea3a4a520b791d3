#include "uninstall/self_copy.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "common/elevation.h"
#include "common/exit_codes.h"
#include "common/text.h"

namespace {

// Far more than the uninstaller's size, which the catalogue fixes.
constexpr DWORD MaxProgramSize = 16 * 1024 * 1024;

// Deleted now, or at the next restart when the system keeps it (a running program's file,
// a folder that is a process's current directory).
void DeleteNowOrAtRestart(const char* path, bool folder) {
  if (folder ? RemoveDirectoryA(path) : DeleteFileA(path)) return;
  MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// Where the copy's folder is made, ending in a backslash: with administrator rights the
// system's temporary folder, where users may make folders but not rename or delete
// another's; otherwise the user's own.
bool CopyParent(bool elevated, char (&out)[MAX_PATH]) {
  if (!elevated) {
    DWORD length = GetTempPathA(sizeof out, out);
    return length > 0 && length < sizeof out;
  }
  char windows[MAX_PATH];
  UINT length = GetSystemWindowsDirectoryA(windows, sizeof windows);
  return length > 0 && length < sizeof windows &&
         FormatText(out, sizeof out, "%s\\Temp\\", windows);
}

// The whole file at path, read once: what is written is what was read, whatever happens to
// the file meanwhile. Null when it cannot be read.
std::unique_ptr<char[]> ReadProgram(const char* path, DWORD& size) {
  Handle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr));
  size = file.valid() ? GetFileSize(file.get(), nullptr) : 0;
  if (size == 0 || size > MaxProgramSize) return nullptr;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[size]);
  DWORD read = 0;
  if (!bytes || !ReadFile(file.get(), bytes.get(), size, &read, nullptr) || read != size)
    return nullptr;
  return bytes;
}

// Whether the open file holds exactly these bytes.
bool Holds(HANDLE file, const char* bytes, DWORD size) {
  std::unique_ptr<char[]> read(new (std::nothrow) char[size]);
  DWORD count = 0;
  return read && GetFileSize(file, nullptr) == size &&
         ReadFile(file, read.get(), size, &count, nullptr) && count == size &&
         memcmp(read.get(), bytes, size) == 0;
}

// Writes a new file at path with the bytes and leaves it open in held: for reading, shared
// for reading only, so that nobody may write, delete or rename it, nor (on Windows) rename
// a folder above it, and the system still starts it, which it does only for a file nobody
// may write to. The writing handle gives way to that one through a handle that lets others
// write but never delete or rename; the file is read back once held, and must be unchanged.
bool WriteHeld(const char* path, const char* bytes, DWORD size, Handle& held) {
  Handle writing(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!writing.valid() || !WriteFile(writing.get(), bytes, size, &written, nullptr) ||
      written != size)
    return false;
  Handle between(ReOpenFile(writing.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0));
  writing.Reset(nullptr);
  if (between.valid()) held.Reset(ReOpenFile(between.get(), GENERIC_READ, FILE_SHARE_READ, 0));
  return held.valid() && Holds(held.get(), bytes, size);
}

// Whether path leads to the very file that is open as held.
bool LeadsTo(const char* path, HANDLE held) {
  Handle file(CreateFileA(path, FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION found, made;
  return file.valid() && GetFileInformationByHandle(file.get(), &found) &&
         GetFileInformationByHandle(held, &made) &&
         found.dwVolumeSerialNumber == made.dwVolumeSerialNumber &&
         found.nFileIndexHigh == made.nFileIndexHigh && found.nFileIndexLow == made.nFileIndexLow;
}

}  // namespace

TempCopy::~TempCopy() {
  held_.Reset(nullptr);
  if (process_.valid() || program_[0] == '\0') return;
  DeleteFileA(program_);
  RemoveDirectoryA(folder_);
}

bool TempCopy::Create(const char* program) {
  bool elevated = HasAdministratorRights();
  char parent[MAX_PATH];
  if (!CopyParent(elevated, parent)) return false;
  CopyText(folder_, parent);
  DWORD size = 0;
  std::unique_ptr<char[]> bytes = ReadProgram(program, size);
  SecurityDescriptor adminsOnly(CopyFolderPermissions);
  if (!bytes || (elevated && !adminsOnly.ok())) return false;
  const char* name = strrchr(program, '\\');
  name = name != nullptr ? name + 1 : program;
  // A folder of our own, never one that already exists: nobody else can have put a file
  // (a DLL the copy might load) into it.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char folder[MAX_PATH];
    if (!FormatText(folder, sizeof folder, "%sTavloUninstall%lu.%u", parent,
                    GetCurrentProcessId(), attempt))
      return false;
    if (!CreateDirectoryA(folder, elevated ? adminsOnly.attributes() : nullptr)) continue;
    CopyText(folder_, folder);
    if (FormatText(program_, sizeof program_, "%s\\%s", folder_, name) &&
        WriteHeld(program_, bytes.get(), size, held_))
      return true;
    held_.Reset(nullptr);
    DeleteFileA(program_);
    program_[0] = '\0';
    RemoveDirectoryA(folder_);
    CopyText(folder_, parent);
    return false;
  }
  return false;
}

bool TempCopy::Start(const char* installDir, bool silent, const char* log, HANDLE claim) {
  // The run's claim (recovery/single_run.h) is the copy's from its creation, and stays until
  // it ends, however long it outlives this process: nobody can start in between. It is the
  // one handle the copy inherits, and the copy is told its number, to check that it is the
  // claim: a copy started by anyone else is a start like any other.
  HANDLE handed = nullptr;
  if (claim != nullptr &&
      !DuplicateHandle(GetCurrentProcess(), claim, GetCurrentProcess(), &handed, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return false;
  Handle inheritable(handed);
  InheritOnly inherited(handed);
  // A silent first process waits for the copy; otherwise the copy waits for it.
  char logSwitch[MAX_PATH + 10] = "";
  if (*log != '\0') FormatText(logSwitch, sizeof logSwitch, "/LOG=\"%s\" ", log);
  char copySwitch[32] = "/COPY";
  if (handed != nullptr)
    FormatText(copySwitch, sizeof copySwitch, "/COPY=%llu",
               static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handed)));
  char commandLine[4 * MAX_PATH];
  if (!held_.valid() || (handed != nullptr && inherited.get() == nullptr) ||
      !FormatText(commandLine, sizeof commandLine, "\"%s\" %s %s %s/D=%s", program_,
                  silent ? "/S" : "/WAIT", copySwitch, logSwitch, installDir))
    return false;
  STARTUPINFOEXA startup = {};
  startup.StartupInfo.cb = handed != nullptr ? sizeof startup : sizeof startup.StartupInfo;
  startup.lpAttributeList = inherited.get();
  PROCESS_INFORMATION started = {};
  // Suspended until the file it runs from is known to be the one made: nothing of another
  // program that took its place ever runs. Windows keeps the place while the file is held;
  // a system that does not (Wine lets a folder with an open file in it be renamed) is
  // caught here.
  if (!CreateProcessA(program_, commandLine, nullptr, nullptr, handed != nullptr,
                      CREATE_SUSPENDED | (handed != nullptr ? EXTENDED_STARTUPINFO_PRESENT : 0),
                      nullptr, folder_, &startup.StartupInfo, &started))
    return false;
  Handle thread(started.hThread);
  process_.Reset(started.hProcess);
  if (!LeadsTo(program_, held_.get()) || ResumeThread(thread.get()) == DWORD(-1)) {
    TerminateProcess(process_.get(), ExitFailed);
    process_.Reset(nullptr);
    return false;
  }
  // Running, the file is kept from writes and deletes by the system itself.
  held_.Reset(nullptr);
  return true;
}

int TempCopy::Wait() {
  DWORD code = ExitFailed;
  if (WaitForSingleObject(process_.get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process_.get(), &code))
    return ExitFailed;
  return static_cast<int>(code);
}

void WaitForParent() {
  Handle parent;
  if (OpenParentProcess(ParentProcessId(), SYNCHRONIZE, parent))
    WaitForSingleObject(parent.get(), 60000);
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
