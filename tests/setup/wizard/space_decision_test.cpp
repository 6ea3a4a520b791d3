#include "setup/wizard/space_decision.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A volume whose two queries answer as told, remembering which were asked.
class FakeVolume : public VolumeQueries {
 public:
  // available / free: -1 when that query cannot measure.
  FakeVolume(int64_t available, ClusterCounts clusters, bool clustersKnown)
      : available_(available), clusters_(clusters), clustersKnown_(clustersKnown) {}

  bool AvailableBytes(uint64_t& bytes) override {
    asked += "extended ";
    if (available_ < 0) return false;
    bytes = uint64_t(available_);
    return true;
  }
  bool FreeClusters(ClusterCounts& counts) override {
    asked += "plain ";
    if (!clustersKnown_) return false;
    counts = clusters_;
    return true;
  }

  std::string asked;

 private:
  int64_t available_;
  ClusterCounts clusters_;
  bool clustersKnown_;
};

constexpr int64_t Fails = -1;
constexpr int64_t FiveGiB = 5LL << 30;
// 8 sectors of 512 bytes, 1,310,720 clusters free: 5 GiB, beyond 32 bits.
constexpr ClusterCounts FiveGiBOfClusters = {8, 512, 1310720};
// 1 sector of 512 bytes, 2 clusters: exactly 1024 bytes.
constexpr ClusterCounts KiBOfClusters = {1, 512, 2};

const PlatformVersion Nt = {PlatformNt, 2600};
const PlatformVersion Windows95 = {PlatformWindows, 0x04000000 | 950};
const PlatformVersion Windows95Osr2 = {PlatformWindows, 0x04000000 | 1111};
const PlatformVersion Windows95Build1000 = {PlatformWindows, 0x04000000 | 1000};
const PlatformVersion Windows95Build1001 = {PlatformWindows, 1001};
const PlatformVersion Windows98 = {PlatformWindows, 0x040A07CE};  // 4.10, build 1998
const PlatformVersion Win32s = {0, 5000};

}  // namespace

TEST(SpaceDecision, TheRootIsThePathUpToItsFirstBackslash) {
  const struct {
    const char* path;
    const char* root;
  } cases[] = {
      {"C:\\Program Files\\Tavlo", "C:\\"},
      {"D:\\", "D:\\"},
      {"\\Games\\Tavlo", "\\"},
      {"Tavlo", "Tavlo"},
      {"C:", "C:"},
      {"\\\\server\\share\\Tavlo", "\\"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char root[324];
    VolumeRoot(root, sizeof root, c.path);
    EXPECT_STREQ(root, c.root) << c.path;
  }
}

TEST(SpaceDecision, OnlyTheRootOfALongPathIsKept) {
  const std::string path = "C:\\" + std::string(320, 'x');
  char root[324];
  VolumeRoot(root, sizeof root, path.c_str());
  EXPECT_STREQ(root, "C:\\");
  char small[4];
  VolumeRoot(small, sizeof small, "Games\\Tavlo");
  EXPECT_STREQ(small, "Gam");
}

TEST(SpaceDecision, AsksTheQueryThePlatformHasAndNeedsStrictlyMoreThanTheNeed) {
  const struct {
    const char* name;
    const PlatformVersion* version;
    uint32_t needed;
    int64_t available;
    ClusterCounts clusters;
    bool clustersKnown;
    bool enough;
    const char* asked;
  } cases[] = {
      {"extended: equal is not enough", &Nt, 1000, 1000, {}, true, false, "extended "},
      {"extended: one byte more", &Nt, 1000, 1001, {}, true, true, "extended "},
      {"extended: one byte less", &Nt, 1000, 999, {}, true, false, "extended "},
      {"extended: nothing free", &Nt, 0, 0, {}, true, false, "extended "},
      {"extended: beyond 4 GiB", &Nt, 0xFFFFFFFF, FiveGiB, {}, true, true, "extended "},
      {"extended answers, plain not asked", &Nt, 1000, 10, KiBOfClusters, true, false,
       "extended "},
      {"plain: equal is not enough", &Windows95, 1024, Fails, KiBOfClusters, true, false,
       "plain "},
      {"plain: one byte less needed", &Windows95, 1023, Fails, KiBOfClusters, true, true,
       "plain "},
      {"plain: beyond 4 GiB", &Windows95, 0xFFFFFFFF, Fails, FiveGiBOfClusters, true, true,
       "plain "},
      {"Windows 95 build 950: plain only", &Windows95, 2000, FiveGiB, KiBOfClusters, true,
       false, "plain "},
      {"Windows 95 build 1000: plain only", &Windows95Build1000, 2000, FiveGiB, KiBOfClusters,
       true, false, "plain "},
      {"Windows 95 build 1001", &Windows95Build1001, 2000, FiveGiB, KiBOfClusters, true, true,
       "extended "},
      {"Windows 95 build 1111", &Windows95Osr2, 2000, FiveGiB, KiBOfClusters, true, true,
       "extended "},
      {"Windows 98", &Windows98, 2000, FiveGiB, KiBOfClusters, true, true, "extended "},
      {"Win32s: plain only", &Win32s, 2000, FiveGiB, KiBOfClusters, true, false, "plain "},
      {"unknown version: plain only", nullptr, 2000, FiveGiB, KiBOfClusters, true, false,
       "plain "},
      {"extended fails: plain decides", &Nt, 1000, Fails, KiBOfClusters, true, true,
       "extended plain "},
      {"extended fails, plain short", &Nt, 1024, Fails, KiBOfClusters, true, false,
       "extended plain "},
      {"both fail: enough", &Nt, 0xFFFFFFFF, Fails, {}, false, true, "extended plain "},
      {"plain fails: enough", &Windows95, 0xFFFFFFFF, FiveGiB, {}, false, true, "plain "},
  };
  // Where the two queries would answer differently (5 GiB against 1 KiB for a need of
  // 2000), the answer shows which one decided.
  for (const auto& c : cases) {
    FakeVolume volume(c.available, c.clusters, c.clustersKnown);
    EXPECT_EQ(DecideEnoughSpace(c.version, c.needed, volume), c.enough) << c.name;
    EXPECT_EQ(volume.asked, c.asked) << c.name;
  }
}
