#include "setup/journal/saved_key.h"

#include <windows.h>

#include <memory>
#include <new>

#include "common/owners.h"

namespace {

// Names and texts are taken in UTF-16, as the registry keeps them: through the ANSI code page
// a character outside it would come back as "?", and another program's value changed.
bool SaveValues(HKEY key, RecordWriter& record) {
  DWORD count = 0, longestName = 0, largestData = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                       &longestName, &largestData, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  std::unique_ptr<wchar_t[]> name(new (std::nothrow) wchar_t[longestName + 1]);
  std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[largestData + 1]);
  if (!name || !data) return false;
  for (DWORD index = 0; index < count; ++index) {
    DWORD nameLength = longestName + 1, type = REG_NONE, size = largestData;
    if (RegEnumValueW(key, index, name.get(), &nameLength, nullptr, &type, data.get(), &size) !=
        ERROR_SUCCESS)
      return false;
    record.AddBytes(name.get(), (nameLength + 1) * sizeof(wchar_t));
    record.AddNumber(type);
    record.AddBytes(data.get(), size);
  }
  return record.ok();
}

}  // namespace

bool SaveKeyState(HKEY root, const char* parent, const char* name, RecordWriter& record) {
  RegKey parentKey, key;
  bool absent = false;
  if (!parentKey.OpenForReading(root, parent, &absent) ||
      !key.OpenForReading(parentKey.get(), name, &absent)) {
    if (!absent) return false;
    record.AddNumber(0);
    return record.ok();
  }
  record.AddNumber(1);
  return SaveValues(key.get(), record);
}
