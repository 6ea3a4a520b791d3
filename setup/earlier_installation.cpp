#include "setup/earlier_installation.h"

#include "common/product.h"
#include "common/text.h"

EarlierInstallation DecideEarlierInstallation(const char* appPath, const FileVersion* version,
                                              const char* versionText) {
  EarlierInstallation found;
  if (appPath == nullptr) return found;
  CopyText(found.installedDir, appPath);
  CutAtLastBackslash(found.installedDir);  // a value without a backslash stays whole
  if (version != nullptr) {
    found.versionMS = version->ms;
    found.versionLS = version->ls;
  }
  if (versionText != nullptr)
    CopyTextPrefix(found.versionText, versionText, sizeof found.versionText - 1);
  if (found.versionMS == 0 && found.versionLS == 0) return found;
  found.newer = found.versionMS > ProductFileVersionMS ||
                (found.versionMS == ProductFileVersionMS && found.versionLS > ProductFileVersionLS);
  found.earlier = !found.newer;
  return found;
}
