#include "setup/report_error.h"

#include <cstdarg>
#include <cstring>

#include "common/product.h"
#include "common/text.h"

bool ReportError(HWND owner, const char* format, ...) {
  static const char kClosing[] = "\n\nInstallation will be terminated.";
  char message[1000];
  va_list args;
  va_start(args, format);
  FormatTextV(message, sizeof message - (sizeof kClosing - 1), format, args);
  va_end(args);
  size_t length = strlen(message);
  CopyText(message + length, sizeof message - length, kClosing);
  MessageBoxA(owner, message, "Error", MB_OK | MB_ICONERROR);
  return false;
}

void TellUser(const char* text, bool warning) {
  MessageBoxA(nullptr, text, InstallationTitle,
              MB_OK | (warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}
