#include "tests/support/registry_view.h"

#include "common/product.h"
#include "common/text.h"

bool UnderWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::string MachineViewKey(const std::string& key) {
  const std::string software = "Software\\";
  if (!UnderWow64() || !StartsWithNoCase(key.c_str(), software.c_str()) ||
      StartsWithNoCase(key.c_str(), AppPathsKey))
    return key;
  return software + "Wow6432Node\\" + key.substr(software.size());
}
