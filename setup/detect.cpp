#include "setup/detect.h"

#include <windows.h>

#include <memory>
#include <new>

#include "common/install_scope.h"
#include "common/owners.h"
#include "common/product.h"
#include "common/run_log.h"
#include "common/system_dll.h"
#include "common/system_paths.h"
#include "common/text.h"
#include "record/record.h"
#include "record/record_file.h"
#include "setup/earlier_installation.h"
#include "setup/state.h"
#include "xml/rxml.h"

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

// Why an installation for the user alone, found in directory, does not count: its pieces
// do not agree. All of them are the user's to write, and a process with administrator
// rights must not be steered by any one of them (a value naming a folder of the machine's):
// the Uninstall entry must name the same folder, the folder must hold a record of Tavlo's,
// and it must lie in the user's own places, reached through no link. Null when they agree.
const char* UsersPiecesDisagree(const char* directory) {
  RegKey uninstall, product;
  char location[MAX_PATH], canonical[MAX_PATH], record[MAX_PATH];
  if (!uninstall.OpenForReading(HKEY_CURRENT_USER, UninstallKey) ||
      !product.OpenForReading(uninstall.get(), ProductName) ||
      !product.GetText("InstallLocation", location, sizeof location) ||
      !CanonicalPath(location, canonical, sizeof canonical) ||
      !EqualsNoCase(canonical, directory))
    return "its Uninstall entry names another folder, or none";
  std::unique_ptr<Rxml> root = NewRxml(RecordRootName);
  if (!root || !FormatText(record, sizeof record, "%s\\%s", directory, RecordFileName) ||
      LoadRecord(record, *root) != RecordState::Usable)
    return "its folder holds no record of Tavlo's";
  if (!UsersPlaces().HoldWithoutLink(directory))
    return "its folder lies outside your own folders, or is reached through a link";
  return nullptr;
}

// What the App Paths entry below root tells of an earlier installation; appPath receives
// the entry's value, and hasPath whether there was one. Below the user's root, an
// installation whose pieces disagree is none; why receives the reason (null otherwise).
EarlierInstallation DetectIn(HKEY root, char (&appPath)[324], bool& hasPath, const char*& why) {
  why = nullptr;
  hasPath = ReadAppPath(root, appPath);
  VersionInfo info = hasPath ? ReadVersionInfo(appPath) : VersionInfo();
  // The directory is shown, compared and recorded in the one form of every path, whatever
  // form App Paths holds: a short name (C:\PROGRA~1\Tavlo), "C:\\Tavlo" from a Browse to a
  // drive's root. A value that is no full path stays as it is.
  char canonical[sizeof appPath];
  const char* game = hasPath && CanonicalPath(appPath, canonical, sizeof canonical) ? canonical
                                                                                  : appPath;
  EarlierInstallation found = DecideEarlierInstallation(
      hasPath ? game : nullptr, info.hasVersion ? &info.version : nullptr,
      info.hasText ? info.text : nullptr);
  if (root == HKEY_CURRENT_USER && (found.newer || found.earlier) &&
      (why = UsersPiecesDisagree(found.installedDir)) != nullptr)
    return EarlierInstallation();
  return found;
}

}  // namespace

bool HasEarlierInstallation(InstallScope scope) {
  char appPath[324];
  bool hasPath = false;
  const char* why = nullptr;
  EarlierInstallation found = DetectIn(ScopePlacesOf(scope).root, appPath, hasPath, why);
  if (why != nullptr)
    LogLine("Not counted as an installation for you alone: %s: %s", appPath, why);
  return found.newer || found.earlier;
}

void DetectPreviousInstall() {
  char appPath[324];
  bool hasPath = false;
  const char* why = nullptr;
  EarlierInstallation found = DetectIn(RunPlaces().root, appPath, hasPath, why);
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
            found.newer     ? ", newer than this one"
            : found.earlier ? ""
            : why != nullptr ? ", not counted: the pieces of an installation for you alone "
                               "do not agree"
                             : ", not counted");
}
