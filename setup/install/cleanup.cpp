#include "setup/install/cleanup.h"

#include <windows.h>

#include <cstring>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "setup/catalogue.h"
#include "setup/journal/log.h"
#include "setup/state.h"
#include "xml/rxml.h"

namespace {

// Whether one of the maker's other products is registered, so that the old shared
// uninstaller still serves it. Keys are only looked at, so reading them is enough. When that
// cannot be told (the Uninstall key or a product's key cannot be opened although it may be
// there), a sibling may still need the uninstaller: true.
bool SiblingMayNeedIt() {
  RegKey uninstall;
  if (!uninstall.OpenForReading(HKEY_LOCAL_MACHINE, UninstallKey)) return true;
  for (const char* const* name = SiblingProducts; **name != '\0'; ++name) {
    RegKey sibling;
    bool absent = false;
    if (sibling.OpenForReading(uninstall.get(), *name, &absent) || !absent) return true;
  }
  return false;
}

// The old versions shared one uninstaller among the maker's products. It is kept aside, and
// its folders go only once the run is finished.
void RemoveSharedUninstaller(const char* name) {
  if (SiblingMayNeedIt()) return;
  char* path = setupState.scratchPath;
  const size_t size = sizeof setupState.scratchPath;
  Journal& journal = setupState.log->journal;
  if (FormatText(path, size, "%s\\Uninstall\\%s", MakerCommonFolder, name))
    journal.KeepAside(path);
  if (FormatText(path, size, "%s\\Uninstall", MakerCommonFolder))
    journal.RemoveFolderOnCommit(path);
  journal.RemoveFolderOnCommit(MakerCommonFolder);
}

void CarryOut(const LegacyEntry& row) {
  if (row.flags == LegacySharedUninstaller) {
    RemoveSharedUninstaller(row.name);
    return;
  }
  char* path = setupState.scratchPath;
  if (!FormatText(path, sizeof setupState.scratchPath, "%s\\%s", setupState.installedDir,
                  row.name))
    return;
  switch (row.flags) {
    case LegacyDeleteFile:
      setupState.log->journal.KeepAside(path);  // deleted once the run is finished
      break;
    case LegacyFolder:
      setupState.log->Record(TagFolder, path);
      break;
    case LegacyLanguageFile:
      // A move never replaces: a name already taken keeps the old file where it is.
      if (LanguageFileNewName(path, setupState.scratchPath2, sizeof setupState.scratchPath2))
        setupState.log->journal.Move(path, setupState.scratchPath2);
      break;
    default:
      break;  // an unknown action is passed over
  }
}

void WriteVersionFile() {
  std::unique_ptr<Rxml> root = NewRxml("TAVLO");
  if (!root) return;
  root->SetInt("VERSION", VersionFileNumber(setupState.installedVersionMS));
  // Silent as ever: the version file only tells which installation was replaced.
  if (FormatText(setupState.scratchPath, sizeof setupState.scratchPath, "%s\\Tavlo.dat",
                 setupState.destinationDir) &&
      setupState.log->journal.WillWrite(setupState.scratchPath))
    root->Save(setupState.scratchPath);
}

}  // namespace

int32_t VersionFileNumber(uint32_t installedVersionMS) {
  return int32_t(installedVersionMS >> 16) * 100 + int32_t(installedVersionMS & 0xFFFF);
}

bool LanguageFileNewName(const char* path, char* out, size_t size) {
  const char* dot = strrchr(path, '.');
  if (dot == nullptr) return false;
  return FormatText(out, size, "%.*s (v2.1).qlf", int(dot - path), path);
}

void CleanUpPreviousVersion() {
  for (int i = 0; i < LegacyTableCount; ++i) CarryOut(LegacyTable[i]);
  // After the walk, which puts the old Tavlo.dat of the same directory aside.
  WriteVersionFile();
}
