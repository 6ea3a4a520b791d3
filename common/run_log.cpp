#include "common/run_log.h"

#include <cstdarg>
#include <cstring>

#include "common/file_error.h"
#include "common/owners.h"
#include "common/product.h"
#include "common/system_paths.h"
#include "common/text.h"

namespace {

Handle logFile;

void WriteLine(const char* text) {
  if (!logFile.valid()) return;
  char line[2048];
  // Cut to leave room for the line end, which is always written.
  CopyText(line, sizeof line - 2, text);
  // One entry, one line: a message of several lines is joined.
  for (char* c = line; *c != '\0'; ++c)
    if (*c == '\r' || *c == '\n') *c = ' ';
  size_t length = strlen(line);
  line[length++] = '\r';
  line[length++] = '\n';
  DWORD written = 0;
  WriteFile(logFile.get(), line, DWORD(length), &written, nullptr);
}

// The system's text for an error, without its line end; empty when it has none.
void SystemText(DWORD error, char* out, DWORD size) {
  out[0] = '\0';
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, out, size, nullptr);
  if (length >= size) length = 0;
  while (length > 0 && (out[length - 1] == '\r' || out[length - 1] == '\n' ||
                        out[length - 1] == ' '))
    --length;
  out[length] = '\0';
}

}  // namespace

bool OpenRunLog(const char* path, bool append) {
  logFile.Reset(nullptr);
  // A path without its folder is the current folder's.
  char full[MAX_PATH], named[MAX_PATH];
  const DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full || !CanonicalPath(full, named, sizeof named)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // Opened, not made anew: a file there is cut only once it is known to be the one named.
  // Windows opens a link itself with FILE_FLAG_OPEN_REPARSE_POINT; Wine 8 opens where it
  // leads, and the final path tells. With the right to delete it, for a file this call made
  // for nothing where a link led; so shared with everything for now.
  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  Handle checked(CreateFileA(named, GENERIC_WRITE | DELETE, shareAll, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!checked.valid()) return false;
  const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(checked.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      info.nNumberOfLinks != 1 || !FinalPathIs(checked.get(), named)) {
    if (made) {
      FILE_DISPOSITION_INFO disposition = {TRUE};
      SetFileInformationByHandle(checked.get(), FileDispositionInfo, &disposition,
                                 sizeof disposition);
    }
    SetLastError(ErrorStoppedAtLink);
    return false;
  }
  if (!append && !SetEndOfFile(checked.get())) return false;
  // Written through another handle of the same file that may only add to its end: without
  // the right to delete it, which would keep out every reader (Notepad, a tool that follows
  // the log) that does not share that, and so that a second run that adds its lines (one
  // told that another runs) never writes over this one's.
  Handle file(ReOpenFile(checked.get(), FILE_APPEND_DATA | SYNCHRONIZE, shareAll, 0));
  if (!file.valid()) return false;
  logFile.Reset(file.Release());
  return true;
}

void CloseRunLog() { logFile.Reset(nullptr); }

bool RunLogOpen() { return logFile.valid(); }

void LogLine(const char* format, ...) {
  if (!logFile.valid()) return;
  char line[2048];
  va_list args;
  va_start(args, format);
  FormatTextV(line, sizeof line, format, args);
  va_end(args);
  WriteLine(line);
}

void LogStart(const char* program, const char* commandLine) {
  LogLine("%s %s", program, ProductVersionText);
  LogLine("Command line: %s", commandLine);
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExA(&version))
    LogLine("Windows %lu.%lu build %lu %s", version.dwMajorVersion, version.dwMinorVersion,
            version.dwBuildNumber & 0xFFFF, version.szCSDVersion);
  else
    LogLine("Windows: version unknown");
}

void LogFailure(const char* text, DWORD error) {
  if (!logFile.valid()) return;
  if (error == 0) {
    LogLine("Error: %s", text);
    return;
  }
  char system[512];
  SystemText(error, system, sizeof system);
  LogLine("Error: %s (Windows error %lu: %s)", text, error, system);
}

void LogExit(int code, const char* meaning) { LogLine("Exit code %d: %s", code, meaning); }
