#include "uninstall_log/log.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "setup/state.h"

Log::Log() : full(NewRxml(RecordRootName)), added(NewRxml(RecordRootName)) {
  FormatText(path_, sizeof path_, "%s\\%s", setupState.destinationDir, RecordFileName);
  if (full) full->Load(path_);
}

bool Log::Record(const char* tag, const char* text) {
  if (!full || !added || !full->AddUnique(tag, text)) return false;
  added->AddUnique(tag, text);
  return true;
}

void Log::RecordPath(const char* tag, const char* directory, const char* name) {
  // Sized to fit: a path recorded cut would name another file.
  size_t size = strlen(directory) + 1 + strlen(name) + 1;
  std::unique_ptr<char[]> path(new (std::nothrow) char[size]);
  if (!path) return;
  FormatText(path.get(), size, "%s\\%s", directory, name);
  Record(tag, path.get());
}

void Log::Rollback() {
  if (!added) return;
  for (Rxml* file = added->FindFirst(TagFile); file; file = added->FindNext())
    if (file->GetText()) DeleteFileA(file->GetText());
  // Parents are recorded before what they hold: backwards, the deepest go first.
  for (Rxml* folder = added->FindLast(TagFolder); folder; folder = added->FindPrev())
    if (folder->GetText()) RemoveDirectoryA(folder->GetText());
  for (Rxml* key = added->FindFirst(TagAppKey); key; key = added->FindNext()) {
    RegKey appPaths;
    if (key->GetText() && appPaths.Open(HKEY_LOCAL_MACHINE, AppPathsKey))
      RegDeleteKeyA(appPaths.get(), key->GetText());
  }
}

void Log::Commit() {
  std::unique_ptr<Rxml> merged = NewRxml(RecordRootName);
  if (!merged || !full) return;
  // Read again: the upgrade clean-up may have deleted the old file during the run.
  merged->Load(path_);
  for (const char* tag : RecordTags)
    for (Rxml* entry = full->FindFirst(tag); entry; entry = full->FindNext())
      merged->AddUnique(tag, entry->GetText());
  merged->Save(path_);
}
