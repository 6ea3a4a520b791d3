#include "uninstall_log/record_file.h"

#include <windows.h>

#include "common/owners.h"
#include "common/text.h"
#include "xml/rxml.h"

namespace {

// What the file holds reaches the disk before its name is given to it: after a crash the
// record is the old one or the new one, never a name over bytes that were not written.
bool FlushToDisk(const char* path) {
  Handle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  return file.valid() && FlushFileBuffers(file.get());
}

}  // namespace

bool NewFileBeside(const char* path, char (&out)[MAX_PATH]) {
  char folder[MAX_PATH];
  return CopyText(folder, path) && CutAtLastBackslash(folder) && folder[0] != '\0' &&
         GetTempFileNameA(folder, "Tav", 0, out) != 0;
}

RecordWrite ReplaceRecordFile(const Rxml& root, const char* path) {
  char written[MAX_PATH];
  if (!NewFileBeside(path, written)) return RecordWrite::CannotCreate;
  if (!root.Save(written) || !FlushToDisk(written)) {
    DeleteFileA(written);
    return RecordWrite::CannotWrite;
  }
  if (!MoveFileExA(written, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(written);
    return RecordWrite::CannotCreate;
  }
  return RecordWrite::Written;
}
