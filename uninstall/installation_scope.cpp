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
  // The machine's key first: only administrators write it, and a run for the user alone
  // never does, whereas the user's key is the user's to write, also one that names an
  // installation for all users and would have its uninstall go without the rights, the
  // claim and the keys of that installation.
  if (KeyNames(InstallScope::AllUsers, installDir)) return InstallScope::AllUsers;
  if (KeyNames(InstallScope::CurrentUser, installDir)) return InstallScope::CurrentUser;
  char userPrograms[MAX_PATH];
  return UserProgramFiles(userPrograms) && IsBelow(installDir, userPrograms)
             ? InstallScope::CurrentUser
             : InstallScope::AllUsers;
}
