#include "uninstall/installation_scope.h"

#include "common/owners.h"
#include "common/paths.h"
#include "common/product.h"
#include "common/system_paths.h"
#include "common/text.h"

namespace {

// Whether the scope's Uninstall key of the product names installDir as its location.
bool KeyNames(InstallScope scope, const char* installDir) {
  RegKey uninstall, product;
  char location[MAX_PATH], canonical[MAX_PATH];
  return uninstall.OpenForReading(ScopePlacesOf(scope).root, UninstallKey) &&
         product.OpenForReading(uninstall.get(), ProductName) &&
         product.GetText("InstallLocation", location, sizeof location) &&
         CanonicalPath(location, canonical, sizeof canonical) &&
         EqualsNoCase(canonical, installDir);
}

}  // namespace

InstallScope InstallationScope(const char* installDir) {
  if (KeyNames(InstallScope::CurrentUser, installDir)) return InstallScope::CurrentUser;
  if (KeyNames(InstallScope::AllUsers, installDir)) return InstallScope::AllUsers;
  char userPrograms[MAX_PATH];
  return UserProgramFiles(userPrograms) && IsBelow(installDir, userPrograms)
             ? InstallScope::CurrentUser
             : InstallScope::AllUsers;
}
