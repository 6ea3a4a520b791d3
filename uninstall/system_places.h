// The folders of an uninstall, as this system names them.
#pragma once

#include <windows.h>

#include "common/install_scope.h"
#include "uninstall/removal_plan.h"

// The Places of an installation: its directory (canonical) and the uninstaller's name,
// given; the shell's folders of its scope and the system's own, from the system, in the
// canonical form (common/system_paths.h), which is also how the record's paths are compared.
class SystemPlaces {
 public:
  SystemPlaces(const char* installDir, const char* programName, InstallScope scope);
  SystemPlaces(const SystemPlaces&) = delete;
  SystemPlaces& operator=(const SystemPlaces&) = delete;
  const Places& get() const { return places_; }

 private:
  static constexpr int ShellCount = 4;
  static constexpr int SystemCount = 23;

  char shellFolders_[ShellCount][MAX_PATH];
  const char* shellList_[ShellCount + 1];
  char systemFolders_[SystemCount][MAX_PATH];
  const char* systemList_[SystemCount + 1];
  Places places_;
};
