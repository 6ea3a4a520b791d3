// The folders of an uninstall, as this system names them.
#pragma once

#include <windows.h>

#include "uninstall/removal_plan.h"

// The directory in full, as the system names it: an absolute path in long names (not the
// short ones a command line may carry, which the record never holds), without a trailing
// backslash ("C:" for a drive's root). False when it does not fit MAX_PATH.
bool FullDirectory(const char* given, char (&out)[MAX_PATH]);

// The Places of an installation: its directory and the uninstaller's name, given; the
// shell's folders and the system's own, from the system.
class SystemPlaces {
 public:
  SystemPlaces(const char* installDir, const char* programName);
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
