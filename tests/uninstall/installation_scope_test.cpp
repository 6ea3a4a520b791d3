// Whom an installation is for, as the uninstaller tells it from the Uninstall keys that name
// its folder and from where the folder lies.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/install_scope.h"
#include "common/owners.h"
#include "common/product.h"
#include "uninstall/installation_scope.h"

namespace {

// The product's Uninstall key below root naming location, or none; taken away again.
class UninstallEntry {
 public:
  UninstallEntry(HKEY root, const char* location) : root_(root) {
    RegKey uninstall, product;
    made_ = location != nullptr && uninstall.Create(root, UninstallKey) &&
            product.Create(uninstall.get(), ProductName) &&
            product.SetText("InstallLocation", location);
  }
  UninstallEntry(const UninstallEntry&) = delete;
  UninstallEntry& operator=(const UninstallEntry&) = delete;
  ~UninstallEntry() {
    RegKey uninstall;
    if (uninstall.Open(root_, UninstallKey)) RegDeleteKeyA(uninstall.get(), ProductName);
  }
  bool made() const { return made_; }

 private:
  HKEY root_;
  bool made_ = false;
};

std::string InUserPrograms() {
  char folder[MAX_PATH];
  return UserProgramFiles(folder) ? std::string(folder) + "\\Tavlo" : "";
}

}  // namespace

// The user's key is the user's to write: one that names an installation for all users never
// makes its uninstall one without the machine's rights, claim and keys.
TEST(InstallationScope, IsToldByTheKeysThenByWhereTheFolderLies) {
  const std::string machineDir = "C:\\Program Files\\Tavlo";
  const std::string userDir = InUserPrograms();
  ASSERT_FALSE(userDir.empty());
  struct Case {
    const char* what;
    std::string dir;
    const char* machineKey;  // InstallLocation of the machine's key; null: none
    const char* userKey;     // the same below HKEY_CURRENT_USER
    InstallScope expected;
  } cases[] = {
      {"the machine's key", machineDir, machineDir.c_str(), nullptr, InstallScope::AllUsers},
      {"the user's key", userDir, nullptr, userDir.c_str(), InstallScope::CurrentUser},
      {"both keys", machineDir, machineDir.c_str(), machineDir.c_str(), InstallScope::AllUsers},
      {"no key, the user's folder", userDir, nullptr, nullptr, InstallScope::CurrentUser},
      {"no key, elsewhere", "C:\\Games\\Tavlo", nullptr, nullptr, InstallScope::AllUsers},
      {"the user's key naming another folder", userDir, nullptr, "C:\\Games\\Tavlo",
       InstallScope::CurrentUser},
  };
  for (const Case& c : cases) {
    UninstallEntry machine(HKEY_LOCAL_MACHINE, c.machineKey);
    UninstallEntry user(HKEY_CURRENT_USER, c.userKey);
    ASSERT_EQ(machine.made(), c.machineKey != nullptr) << c.what;
    ASSERT_EQ(user.made(), c.userKey != nullptr) << c.what;
    EXPECT_EQ(InstallationScope(c.dir.c_str()), c.expected) << c.what;
  }
}
