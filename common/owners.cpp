#include "common/owners.h"

#include <sddl.h>

#include <cstdlib>
#include <cstring>

namespace {

// The registry's calls answer with their error rather than leave it for GetLastError; it is
// left there too, so that the caller of a failed operation can tell why.
bool Succeeded(LONG result) {
  if (result == ERROR_SUCCESS) return true;
  SetLastError(DWORD(result));
  return false;
}

}  // namespace

bool RegKey::Open(HKEY parent, const char* subKey, REGSAM access) {
  Close();
  if (Succeeded(RegOpenKeyExA(parent, subKey, 0, access, &key_))) return true;
  key_ = nullptr;
  return false;
}

bool RegKey::OpenForReading(HKEY parent, const char* subKey, bool* absent) {
  Close();
  LONG result = RegOpenKeyExA(parent, subKey, 0, KEY_READ, &key_);
  if (absent != nullptr) *absent = result == ERROR_FILE_NOT_FOUND;
  if (Succeeded(result)) return true;
  key_ = nullptr;
  return false;
}

bool RegKey::Create(HKEY parent, const char* subKey, SECURITY_ATTRIBUTES* security) {
  Close();
  char emptyClass[] = "";
  if (Succeeded(RegCreateKeyExA(parent, subKey, 0, emptyClass, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, security, &key_, nullptr)))
    return true;
  key_ = nullptr;
  return false;
}

bool RegKey::SetText(const char* name, const char* value) {
  return Succeeded(RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                  DWORD(strlen(value) + 1)));
}

bool RegKey::SetNumber(const char* name, DWORD value) {
  return Succeeded(RegSetValueExA(key_, name, 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&value), sizeof value));
}

bool RegKey::GetText(const char* name, char* out, DWORD size) {
  if (size == 0) return false;
  DWORD length = size;
  if (RegQueryValueExA(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(out),
                       &length) != ERROR_SUCCESS) {
    out[0] = '\0';
    return false;
  }
  // A stored value need not end in a terminator, nor be text at all: add one, and treat a
  // value that fills the whole buffer without one as not fitting.
  if (length < size) {
    out[length] = '\0';
    return true;
  }
  if (out[size - 1] == '\0') return true;
  out[0] = '\0';
  return false;
}

bool RegKey::Flush() { return Succeeded(RegFlushKey(key_)); }

void RegKey::Close() {
  if (key_ != nullptr) RegCloseKey(key_);
  key_ = nullptr;
}

SecurityDescriptor::SecurityDescriptor(const char* sddl) {
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor_,
                                                            nullptr))
    descriptor_ = nullptr;
  attributes_ = {sizeof attributes_, descriptor_, FALSE};
}

SecurityDescriptor::~SecurityDescriptor() {
  if (descriptor_ != nullptr) LocalFree(descriptor_);
}

InheritOnly::InheritOnly(HANDLE handle) : handle_(handle) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  memory_ = size != 0 ? std::malloc(size) : nullptr;
  auto list = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memory_);
  if (list == nullptr || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
  list_ = list;
  if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle_,
                                 sizeof handle_, nullptr, nullptr)) {
    DeleteProcThreadAttributeList(list_);
    list_ = nullptr;
  }
}

InheritOnly::~InheritOnly() {
  if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  std::free(memory_);
}

bool OpenOwnToken(Handle& token) {
  HANDLE opened = nullptr;
  token.Reset(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened) ? opened : nullptr);
  return token.valid();
}
