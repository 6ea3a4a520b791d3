#include "setup/journal/saved_key.h"

#include <new>

#include "common/owners.h"
#include "xml/rxml.h"

// Names and texts are taken in UTF-16, as the registry keeps them: through the ANSI code page
// a character outside it would come back as "?", and another program's value changed.
struct SavedKey::Value : Node<Value> {
  std::unique_ptr<wchar_t[]> name;
  DWORD type = REG_NONE;
  std::unique_ptr<BYTE[]> data;
  DWORD size = 0;
};

namespace {

// The longest value name and the largest value of the key; false when it cannot be asked.
bool ValueLimits(HKEY key, DWORD& count, DWORD& longestName, DWORD& largestData) {
  return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                          &longestName, &largestData, nullptr, nullptr) == ERROR_SUCCESS;
}

void DeleteEveryValue(HKEY key) {
  DWORD count = 0, longestName = 0, largestData = 0;
  if (!ValueLimits(key, count, longestName, largestData)) return;
  std::unique_ptr<wchar_t[]> name(new (std::nothrow) wchar_t[longestName + 1]);
  if (!name) return;
  for (;;) {
    DWORD length = longestName + 1;
    if (RegEnumValueW(key, 0, name.get(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS ||
        RegDeleteValueW(key, name.get()) != ERROR_SUCCESS)
      return;
  }
}

}  // namespace

SavedKey::SavedKey() = default;
SavedKey::~SavedKey() = default;

bool SavedKey::Take(const char* parent, const char* name) {
  parent_ = DupString(parent);
  name_ = DupString(name);
  if (!parent_ || !name_) return false;
  RegKey parentKey, key;
  bool absent = false;
  if (!parentKey.OpenForReading(HKEY_LOCAL_MACHINE, parent, &absent)) return absent;
  existed_ = key.OpenForReading(parentKey.get(), name, &absent);
  return existed_ ? ReadValues(key.get()) : absent;
}

bool SavedKey::ReadValues(HKEY key) {
  DWORD count = 0, longestName = 0, largestData = 0;
  if (!ValueLimits(key, count, longestName, largestData)) return false;
  for (DWORD index = 0; index < count; ++index) {
    std::unique_ptr<Value> value(new (std::nothrow) Value);
    if (!value) return false;
    value->name.reset(new (std::nothrow) wchar_t[longestName + 1]);
    value->data.reset(new (std::nothrow) BYTE[largestData + 1]);
    if (!value->name || !value->data) return false;
    DWORD nameLength = longestName + 1;
    value->size = largestData;
    if (RegEnumValueW(key, index, value->name.get(), &nameLength, nullptr, &value->type,
                      value->data.get(), &value->size) != ERROR_SUCCESS)
      return false;
    values_.Insert(value.release(), values_.Last());
  }
  return true;
}

void SavedKey::Restore() const {
  RegKey parent, key;
  if (!parent.Open(HKEY_LOCAL_MACHINE, parent_.get())) return;
  if (!existed_) {
    RegDeleteKeyA(parent.get(), name_.get());
    return;
  }
  if (!key.Create(parent.get(), name_.get())) return;
  DeleteEveryValue(key.get());
  for (Value* value = values_.First(); value != nullptr; value = List<Value>::Next(value))
    RegSetValueExW(key.get(), value->name.get(), 0, value->type, value->data.get(), value->size);
}
