#include "setup/report_error.h"

#include <cstdarg>
#include <cstring>

#include "common/run_log.h"
#include "common/text.h"
#include "setup/state.h"

namespace {

bool Report(HWND owner, DWORD error, const char* format, va_list args) {
  static const char kClosing[] = "\n\nInstallation will be terminated.";
  char message[1000];
  FormatTextV(message, sizeof message - (sizeof kClosing - 1), format, args);
  if (!setupState.failed) {
    setupState.failed = true;
    setupState.failureError = error;
  }
  LogFailure(message, error);
  if (setupState.mode != RunMode::Wizard) return false;
  size_t length = strlen(message);
  CopyText(message + length, sizeof message - length, kClosing);
  MessageBoxA(owner, message, "Error", MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace

bool ReportError(HWND owner, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report(owner, 0, format, args);
  va_end(args);
  return false;
}

bool ReportSystemError(HWND owner, DWORD error, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report(owner, error, format, args);
  va_end(args);
  return false;
}
