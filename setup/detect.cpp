#include "setup/detect.h"

#include <windows.h>

#include <memory>
#include <new>

#include "common/owners.h"
#include "common/product.h"
#include "common/run_log.h"
#include "common/system_dll.h"
#include "common/system_paths.h"
#include "common/text.h"
#include "setup/earlier_installation.h"
#include "setup/state.h"

namespace {

// The game's full path as App Paths records it. On false there is none (or it does not fit).
// Only read: without administrator rights the keys open for reading all the same.
bool ReadAppPath(HKEY root, char (&path)[324]) {
  RegKey appPaths, game;
  return appPaths.OpenForReading(root, AppPathsKey) &&
         game.OpenForReading(appPaths.get(), ProductExeName) &&
         game.GetDefaultText(path, sizeof path);
}

// The executable's file version and ProductVersion text (US English, code page 1252), each
// when present.
struct VersionInfo {
  bool hasVersion = false;
  FileVersion version = {0, 0};
  bool hasText = false;
  char text[64] = "";
};

// The fixed part of a version block, or null. The block comes from any file that App Paths
// names: a value shorter than the structure, or without its signature, is not one, and the
// block then counts as no version at all.
const VS_FIXEDFILEINFO* FixedVersion(const VersionFunctions& functions, void* block) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!functions.query(block, "\\", reinterpret_cast<void**>(&fixed), &length) ||
      length < sizeof *fixed || fixed->dwSignature != VS_FFI_SIGNATURE)
    return nullptr;
  return fixed;
}

VersionInfo ReadVersionInfo(const char* path) {
  VersionInfo info;
  VersionFunctions functions;
  if (!functions.ok()) return info;
  DWORD handle = 0;
  DWORD size = functions.getSize(path, &handle);
  if (size == 0) return info;
  std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
  if (!block || !functions.getInfo(path, 0, size, block.get())) return info;
  const VS_FIXEDFILEINFO* fixed = FixedVersion(functions, block.get());
  if (fixed == nullptr) return info;
  info.version = {fixed->dwFileVersionMS, fixed->dwFileVersionLS};
  info.hasVersion = true;
  char* productVersion = nullptr;
  UINT length = 0;
  if (functions.query(block.get(), "\\StringFileInfo\\040904E4\\ProductVersion",
                      reinterpret_cast<void**>(&productVersion), &length) &&
      length != 0) {
    // Bounded by the length the block gives, in case the text lacks its terminator there.
    size_t limit = sizeof info.text - 1;
    CopyTextPrefix(info.text, productVersion, length < limit ? length : limit);
    info.hasText = true;
  }
  return info;
}

// What the App Paths entry below root tells of an earlier installation; appPath receives
// the entry's value, and hasPath whether there was one.
EarlierInstallation DetectIn(HKEY root, char (&appPath)[324], bool& hasPath) {
  hasPath = ReadAppPath(root, appPath);
  VersionInfo info = hasPath ? ReadVersionInfo(appPath) : VersionInfo();
  // The directory is shown, compared and recorded in the one form of every path, whatever
  // form App Paths holds: a short name (C:\PROGRA~1\Tavlo), "C:\\Tavlo" from a Browse to a
  // drive's root. A value that is no full path stays as it is.
  char canonical[sizeof appPath];
  const char* game = hasPath && CanonicalPath(appPath, canonical, sizeof canonical) ? canonical
                                                                                  : appPath;
  return DecideEarlierInstallation(hasPath ? game : nullptr,
                                   info.hasVersion ? &info.version : nullptr,
                                   info.hasText ? info.text : nullptr);
}

}  // namespace

bool HasEarlierInstallation(InstallScope scope) {
  char appPath[324];
  bool hasPath = false;
  EarlierInstallation found = DetectIn(ScopePlacesOf(scope).root, appPath, hasPath);
  return found.newer || found.earlier;
}

void DetectPreviousInstall() {
  char appPath[324];
  bool hasPath = false;
  EarlierInstallation found = DetectIn(RunPlaces().root, appPath, hasPath);
  CopyText(setupState.installedDir, found.installedDir);
  setupState.installedVersionMS = found.versionMS;
  setupState.installedVersionLS = found.versionLS;
  CopyText(setupState.installedVersionText, found.versionText);
  setupState.newerInstalled = found.newer;
  setupState.earlierInstalled = found.earlier;
  if (found.newer || found.earlier) CopyText(setupState.destinationDir, found.installedDir);
  if (!hasPath)
    LogLine("Earlier installation: none");
  else
    LogLine("Earlier installation: %s, version %s (%u.%u.%u.%u)%s", appPath, found.versionText,
            MajorVersion(found.versionMS), unsigned(found.versionMS & 0xFFFF),
            unsigned(found.versionLS >> 16), unsigned(found.versionLS & 0xFFFF),
            found.newer ? ", newer than this one" : found.earlier ? "" : ", not counted");
}
