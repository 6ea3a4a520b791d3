#include "setup/wizard/folder_paths.h"

#include <cstring>

#include "common/product.h"
#include "common/text.h"

bool JoinProductDirectory(char* out, size_t size, const char* folder) {
  // A drive's root ends in its backslash already ("D:\").
  size_t length = strlen(folder);
  bool rooted = length > 0 && folder[length - 1] == '\\';
  return FormatText(out, size, "%s%s%s", folder, rooted ? "" : "\\", ProductName);
}

const char* GroupRelativeToPrograms(const char* chosen, const char* programs) {
  if (programs == nullptr) return chosen;
  // The picker is rooted at the Programs folder, so the shell hands back its path spelled
  // as it spells the root: no folding of letter case is needed.
  while (*programs != '\0' && *programs == *chosen) {
    ++programs;
    ++chosen;
  }
  if (*chosen == '\\') ++chosen;
  return chosen;
}
