#include "common/run_log.h"

#include <cstdarg>
#include <cstring>

#include "common/owners.h"
#include "common/product.h"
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
  // Others may read it while the run goes on.
  logFile.Reset(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
  if (append && logFile.valid())
    SetFilePointerEx(logFile.get(), LARGE_INTEGER{}, nullptr, FILE_END);
  return logFile.valid();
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
