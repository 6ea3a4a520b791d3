#include "setup/install/registration.h"

#include <cstring>

#include "common/file_error.h"
#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "setup/catalogue.h"
#include "setup/install/extract.h"
#include "setup/journal/log.h"
#include "setup/progress/progress.h"
#include "setup/report_error.h"
#include "setup/state.h"

namespace {

constexpr const char* kRegistryError = "Error while updating the Registry";

// A sub-key of parent below the root of the run's scope, created or opened, and recorded in
// the log as soon as it exists, before any value is written. The journal notes it as it was
// before (absent, or another installation's), so that a run that does not finish puts it
// back. The sub-key is closed before its parent.
class RecordedKey {
 public:
  bool Create(const char* parent, const char* name, const char* tag) {
    if (!OpenParent(parent) || !setupState.log->journal.WillWriteKey(parent, name) ||
        !key_.Create(parent_.get(), name))
      return false;
    setupState.log->Record(tag, name);
    return true;
  }
  RegKey& key() { return key_; }

 private:
  // The parent, made when missing where the scope's places ask for it. Noted in the journal
  // as absent before, so that a run that does not finish takes it away again.
  bool OpenParent(const char* parent) {
    const HKEY root = RunPlaces().root;
    if (parent_.Open(root, parent)) return true;
    if (GetLastError() != ERROR_FILE_NOT_FOUND || !RunPlaces().makesMissingParentKeys)
      return false;
    char above[MAX_PATH];
    if (!CopyText(above, parent) || !CutAtLastBackslash(above)) return false;
    return setupState.log->journal.WillWriteKey(above, parent + strlen(above) + 1) &&
           parent_.Create(root, parent);
  }

  RegKey parent_;
  RegKey key_;
};

bool WriteAppPath() {
  RecordedKey game;
  char gamePath[MAX_PATH];
  if (!game.Create(AppPathsKey, ProductExeName, TagAppKey)) return false;
  if (!FormatText(gamePath, sizeof gamePath, "%s\\%s", setupState.destinationDir,
                  ProductExeName))
    return FailedWithoutSystemError();
  return game.key().SetText(nullptr, gamePath) &&
         game.key().SetText("Path", setupState.destinationDir);
}

// The installed size that the system's list of programs shows: the run's estimate of the
// space the files need, in KB, rounded up.
DWORD EstimatedSizeKb() { return DWORD((int64_t(setupState.spaceNeeded) + 1023) / 1024); }

bool WriteUninstallEntry(const FileEntry& uninstaller) {
  RecordedKey product;
  // Windows runs these values as command lines: unquoted, a path with spaces such as
  // C:\Program Files\Tavlo\Uninstall.exe would let C:\Program.exe run instead.
  char command[MAX_PATH + 2];
  char quietCommand[MAX_PATH + 5];
  char game[MAX_PATH];
  if (!product.Create(UninstallKey, ProductName, TagUninstKey)) return false;
  if (!FormatText(command, sizeof command, "\"%s\\%s\"", setupState.destinationDir,
                  uninstaller.name) ||
      !FormatText(quietCommand, sizeof quietCommand, "%s /S", command) ||
      !FormatText(game, sizeof game, "%s\\%s", setupState.destinationDir, ProductExeName))
    return FailedWithoutSystemError();
  const struct {
    const char* name;
    const char* value;
  } texts[] = {
      {"DisplayName", ProductName},
      {"UninstallString", command},
      {"QuietUninstallString", quietCommand},
      {"DisplayVersion", ProductVersionText},
      {"Publisher", ProductPublisher},
      {"DisplayIcon", game},
      {"InstallLocation", setupState.destinationDir},
  };
  for (const auto& text : texts)
    if (!product.key().SetText(text.name, text.value)) return false;
  // Setup only installs: there is nothing to modify or repair.
  const struct {
    const char* name;
    DWORD value;
  } numbers[] = {{"EstimatedSize", EstimatedSizeKb()}, {"NoModify", 1}, {"NoRepair", 1}};
  for (const auto& number : numbers)
    if (!product.key().SetNumber(number.name, number.value)) return false;
  return true;
}

}  // namespace

bool RegisterAppPath(HWND owner) {
  setupState.progress->SetStatus("Updating Registry...");
  if (!WriteAppPath()) return ReportSystemError(owner, GetLastError(), kRegistryError);
  setupState.progress->Step();
  return true;
}

bool RegisterUninstaller(HWND owner, int row) {
  if (!ExtractFile(owner, setupState.destinationDir, row)) return false;
  if (!WriteUninstallEntry(FileTable[row]))
    return ReportSystemError(owner, GetLastError(), kRegistryError);
  return true;
}
