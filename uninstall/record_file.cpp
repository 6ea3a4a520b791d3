#include "uninstall/record_file.h"

#include <windows.h>

#include <memory>
#include <new>

#include "common/owners.h"
#include "uninstall/record_check.h"

RecordState LoadRecord(const char* path, Rxml& root) {
  Handle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return RecordState::Unreadable;
  DWORD high = 0;
  DWORD size = GetFileSize(file.get(), &high);
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return RecordState::Unreadable;
  if (high != 0 || size > MaxRecordSize) return RecordState::Damaged;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[size + 1]);
  DWORD read = 0;
  if (!bytes || !ReadFile(file.get(), bytes.get(), size, &read, nullptr) || read != size)
    return RecordState::Unreadable;
  return ReadRecord(bytes.get(), read, root) ? RecordState::Usable : RecordState::Damaged;
}
