#include "install/registration.h"

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "install/extract.h"
#include "progress/progress.h"
#include "setup/report_error.h"
#include "setup/services.h"
#include "setup/state.h"
#include "uninstall_log/log.h"

namespace {

constexpr const char* kRegistryError = "Error while updating the Registry";

// A sub-key of HKEY_LOCAL_MACHINE\parent, created or opened, and recorded in the log as soon
// as it exists, before any value is written. The sub-key is closed before its parent.
class RecordedKey {
 public:
  bool Create(const char* parent, const char* name, const char* tag) {
    if (!parent_.Open(HKEY_LOCAL_MACHINE, parent) || !key_.Create(parent_.get(), name))
      return false;
    setupState.log->Record(tag, name);
    return true;
  }
  RegKey& key() { return key_; }

 private:
  RegKey parent_;
  RegKey key_;
};

bool WriteAppPath() {
  RecordedKey game;
  char gamePath[MAX_PATH];
  return game.Create(AppPathsKey, ProductExeName, TagAppKey) &&
         FormatText(gamePath, sizeof gamePath, "%s\\%s", setupState.destinationDir,
                    ProductExeName) &&
         game.key().SetText(nullptr, gamePath) &&
         game.key().SetText("Path", setupState.destinationDir);
}

bool WriteUninstallEntry(const FileEntry& uninstaller) {
  RecordedKey product;
  // Windows runs this value as a command line: unquoted, a path with spaces such as
  // C:\Program Files\Tavlo\Uninstall.exe would let C:\Program.exe run instead.
  char command[MAX_PATH + 2];
  char quietCommand[sizeof command + 3];  // the command and " /S": the uninstaller asks nothing
  return product.Create(UninstallKey, ProductName, TagUninstKey) &&
         FormatText(command, sizeof command, "\"%s\\%s\"", setupState.destinationDir,
                    uninstaller.name) &&
         FormatText(quietCommand, sizeof quietCommand, "%s /S", command) &&
         product.key().SetText("DisplayName", ProductName) &&
         product.key().SetText("UninstallString", command) &&
         product.key().SetText("QuietUninstallString", quietCommand);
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
