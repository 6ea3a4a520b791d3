#include "record/record_file.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>

#include "common/owners.h"
#include "common/text.h"
#include "record/record_check.h"
#include "xml/rxml.h"

namespace {

// What the file holds reaches the disk before its name is given to it: after a crash the
// record is the old one or the new one, never a name over bytes that were not written.
bool FlushToDisk(const char* path) {
  Handle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  return file.valid() && FlushFileBuffers(file.get());
}

// Fills the file made at path with the record; on failure it goes.
RecordWrite WriteRecordInto(const Rxml& root, const char* path) {
  if (root.Save(path) && FlushToDisk(path)) return RecordWrite::Written;
  DeleteFileA(path);
  return RecordWrite::CannotWrite;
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
  if (WriteRecordInto(root, written) != RecordWrite::Written) return RecordWrite::CannotWrite;
  if (!MoveFileExA(written, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(written);
    return RecordWrite::CannotCreate;
  }
  return RecordWrite::Written;
}

RecordWrite WriteNewRecordFile(const Rxml& root, const char* path) {
  Handle made(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (!made.valid()) return RecordWrite::CannotCreate;
  made.Reset(nullptr);
  return WriteRecordInto(root, path);
}

RecordState LoadRecord(const char* path, Rxml& root) {
  Handle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return RecordState::Unreadable;
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file.get(), &length)) return RecordState::Unreadable;
  if (uint64_t(length.QuadPart) > MaxRecordSize) return RecordState::Damaged;
  DWORD size = DWORD(length.QuadPart);
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[size + 1]);
  DWORD read = 0;
  if (!bytes || !ReadFile(file.get(), bytes.get(), size, &read, nullptr) || read != size)
    return RecordState::Unreadable;
  return ReadRecord(bytes.get(), read, root) ? RecordState::Usable : RecordState::Damaged;
}
