#include "setup/payload.h"

#include <windows.h>

#include "resources/ids.h"

const unsigned char* FindPayload(const FileEntry& row) {
  HRSRC resource =
      FindResourceA(nullptr, MAKEINTRESOURCEA(row.resourceId & 0xFFFF), PAYLOAD_RESOURCE_TYPE);
  if (resource == nullptr) return nullptr;
  return static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, resource)));
}
