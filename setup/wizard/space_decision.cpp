#include "setup/wizard/space_decision.h"

#include <cstring>

#include "common/text.h"

void VolumeRoot(char* out, size_t size, const char* path) {
  CopyText(out, size, path);
  char* backslash = strchr(out, '\\');
  if (backslash != nullptr) backslash[1] = '\0';
}

bool UsesExtendedQuery(const PlatformVersion* version) {
  if (version == nullptr) return false;
  if (version->platformId == PlatformNt) return true;
  return version->platformId == PlatformWindows && (version->buildNumber & 0xFFFF) > 1000;
}

bool DecideEnoughSpace(const PlatformVersion* version, uint32_t needed, VolumeQueries& volume) {
  uint64_t available = 0;
  if (UsesExtendedQuery(version) && volume.AvailableBytes(available)) return needed < available;
  ClusterCounts counts = {};
  if (!volume.FreeClusters(counts)) return true;
  // In 64 bits: a volume of more than 4 GiB overflows the product of the 32-bit counts.
  uint64_t free = uint64_t(counts.sectorsPerCluster) * counts.bytesPerSector * counts.freeClusters;
  return needed < free;
}
