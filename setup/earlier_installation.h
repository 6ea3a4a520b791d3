// What an earlier installation's traces mean, decided apart from where they were read: the
// App Paths value of the game, its file version and its ProductVersion text.
#pragma once

#include <cstdint>

struct FileVersion {
  uint32_t ms;  // major in the high 16 bits, minor in the low
  uint32_t ls;  // third and fourth number likewise
};

struct EarlierInstallation {
  EarlierInstallation() {}  // built by code, not copied from a stored image (README, "Size")
  char installedDir[324] = "";   // the game's directory, whenever an App Paths value was read
  uint32_t versionMS = 0;
  uint32_t versionLS = 0;
  char versionText[64] = "";     // at most 63 characters
  bool newer = false;            // newer than the version being installed
  bool earlier = false;          // the same version or an older one
};

// appPath: the App Paths default value (a zero-terminated text that fitted 324 bytes), or
// null when there was none. version: the file's fixed version, or null when it has none.
// versionText: its ProductVersion text, or null.
// Only a version other than 0.0.0.0 counts as an installation; then exactly one of newer
// and earlier is set, by comparing with the version being installed.
EarlierInstallation DecideEarlierInstallation(const char* appPath, const FileVersion* version,
                                              const char* versionText);

// The major number of a file version's most significant word.
inline uint16_t MajorVersion(uint32_t versionMS) { return uint16_t(versionMS >> 16); }
