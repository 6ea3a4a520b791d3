// What a failed file operation's error says about the file.
#pragma once

#include <windows.h>

// Gone, as opposed to there but out of reach (access denied, held open by another program,
// a broken medium).
inline bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A failure of the program's own (a text that does not fit, a COM result): false, with no
// system error left for the report, where an earlier call's would give a wrong reason.
inline bool FailedWithoutSystemError() {
  SetLastError(ERROR_SUCCESS);
  return false;
}

// The system's error for an operation that met a link where none may be
// (ERROR_STOPPED_ON_SYMLINK, which MinGW's headers lack): "The create operation stopped
// after reaching a symbolic link."
constexpr DWORD ErrorStoppedAtLink = 681;
