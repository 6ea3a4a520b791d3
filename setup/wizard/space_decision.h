// Whether the destination's volume has room for the installation, decided apart from the
// platform: which query to trust on which system, and how a measurement compares with the
// need.
#pragma once

#include <cstddef>
#include <cstdint>

// The root of the volume holding path: path cut right after its first backslash ("C:\" for
// "C:\Program Files\Tavlo", "\" for a path that begins with one, the current drive's root).
// A path without a backslash is taken whole. out[size] is always terminated.
void VolumeRoot(char* out, size_t size, const char* path);

// The system's platform ids, as the version query reports them.
constexpr uint32_t PlatformWindows = 1;  // Windows 95, 98 and Me
constexpr uint32_t PlatformNt = 2;

struct PlatformVersion {
  uint32_t platformId;
  uint32_t buildNumber;  // on platform 1 the high word holds the version, not the build
};

// The free clusters of a volume, as the plain query counts them.
struct ClusterCounts {
  uint32_t sectorsPerCluster;
  uint32_t bytesPerSector;
  uint32_t freeClusters;
};

// The two ways of measuring the free space of one volume. Each answers false when it
// cannot measure (the query does not exist on this system, or the volume cannot be read);
// the base measures nothing.
class VolumeQueries {
 public:
  // The bytes available to the calling user (the extended query).
  virtual bool AvailableBytes(uint64_t& /*bytes*/) { return false; }
  // The free clusters and their size (the plain query).
  virtual bool FreeClusters(ClusterCounts& /*counts*/) { return false; }

 protected:
  ~VolumeQueries() = default;
};

// Whether the extended query may be asked: on NT always, on Windows 95 from build 1001 (its
// second release) on, and never when the version could not be read (version null).
bool UsesExtendedQuery(const PlatformVersion* version);

// Whether needed bytes fit in the volume: strictly fewer than what the extended query
// measures when it may be asked and answers, else than the plain query's free clusters;
// true when neither measures, since a negative answer only leads to a question to the user.
bool DecideEnoughSpace(const PlatformVersion* version, uint32_t needed, VolumeQueries& volume);
