#include "common/handover.h"

#include <cstring>

#include "common/text.h"

bool ReadHandover(const char* value, size_t length, Handover& out) {
  const char* colon = static_cast<const char*>(memchr(value, ':', length));
  if (colon == nullptr) return false;
  size_t idLength = size_t(colon - value);
  uintptr_t processId = 0, claim = 0;
  if (!ReadPositiveNumber(value, idLength, UINT32_MAX, processId) ||
      !ReadPositiveNumber(colon + 1, length - idLength - 1, UINTPTR_MAX, claim))
    return false;
  out.processId = uint32_t(processId);
  out.claim = claim;
  return true;
}

bool FormatHandover(char* out, size_t size, const Handover& handover) {
  return FormatText(out, size, "%s=%lu:%llu ", HandoverSwitch,
                    static_cast<unsigned long>(handover.processId),
                    static_cast<unsigned long long>(handover.claim));
}
