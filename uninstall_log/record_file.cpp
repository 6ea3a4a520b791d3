#include "uninstall_log/record_file.h"

#include <windows.h>

#include "common/text.h"
#include "xml/rxml.h"

RecordWrite ReplaceRecordFile(const Rxml& root, const char* path) {
  char folder[MAX_PATH];
  char written[MAX_PATH];
  if (!CopyText(folder, path) || !CutAtLastBackslash(folder) ||
      GetTempFileNameA(folder, "Tav", 0, written) == 0)
    return RecordWrite::CannotCreate;
  if (!root.Save(written)) {
    DeleteFileA(written);
    return RecordWrite::CannotWrite;
  }
  if (!MoveFileExA(written, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(written);
    return RecordWrite::CannotCreate;
  }
  return RecordWrite::Written;
}
