#include "install/registration.h"

#include "install/extract.h"
#include "progress/progress.h"
#include "setup/owners.h"
#include "setup/product.h"
#include "setup/report_error.h"
#include "setup/services.h"
#include "setup/state.h"
#include "setup/text.h"
#include "uninstall_log/log.h"

namespace {

constexpr const char* kRegistryError = "Error while updating the Registry";

bool WriteAppPath() {
  RegKey appPaths, game;
  if (!appPaths.Open(HKEY_LOCAL_MACHINE, AppPathsKey) ||
      !game.Create(appPaths.get(), ProductExeName))
    return false;
  setupState.log->Record(TagAppKey, ProductExeName);
  char gamePath[MAX_PATH];
  return FormatText(gamePath, sizeof gamePath, "%s\\%s", setupState.destinationDir,
                    ProductExeName) &&
         game.SetText(nullptr, gamePath) && game.SetText("Path", setupState.destinationDir);
}

bool WriteUninstallEntry(const FileEntry& uninstaller) {
  RegKey uninstall, product;
  if (!uninstall.Open(HKEY_LOCAL_MACHINE, UninstallKey) ||
      !product.Create(uninstall.get(), ProductName))
    return false;
  setupState.log->Record(TagUninstKey, ProductName);
  // Windows runs this value as a command line: unquoted, a path with spaces such as
  // C:\Program Files\Tavlo\Uninstall.exe would let C:\Program.exe run instead.
  char command[MAX_PATH + 2];
  return FormatText(command, sizeof command, "\"%s\\%s\"", setupState.destinationDir,
                    uninstaller.name) &&
         product.SetText("DisplayName", ProductName) && product.SetText("UninstallString", command);
}

}  // namespace

bool RegisterAppPath(HWND owner) {
  setupState.progress->SetStatus("Updating Registry...");
  if (!WriteAppPath()) return ReportError(owner, kRegistryError);
  setupState.progress->Step();
  return true;
}

bool RegisterUninstaller(HWND owner, int row) {
  if (!ExtractFile(owner, setupState.destinationDir, row)) return false;
  if (!WriteUninstallEntry(FileTable[row])) return ReportError(owner, kRegistryError);
  return true;
}
