#include "setup/journal/log.h"

#include <cstring>
#include <new>

#include "common/text.h"
#include "record/record_file.h"
#include "setup/state.h"

namespace {

// Where an earlier Uninstall.dat that could not be read in whole is kept.
constexpr const char* KeptRecordFormat = "%s\\Uninstall (earlier %d).dat";
constexpr int KeptRecordNames = 99;

bool IsRecordTag(const char* name) {
  for (const char* tag : RecordTags)
    if (EqualsNoCase(name, tag)) return true;
  return false;
}

// Elements of other names than the record's tags, which the earlier record held, come along
// whole and once, after the entries: when the upgrade clean-up has put the old file aside,
// they would otherwise be lost with it. Takes them out of from.
void KeepOtherElements(Rxml& from, Rxml& into) {
  while (Rxml* element = from.children.PopFirst()) {
    std::unique_ptr<Rxml> owned(element);
    if (!IsRecordTag(element->name) && !into.HasChild(element->name, element->GetText()))
      into.AddChild(std::move(owned));
  }
}

}  // namespace

Log::Log() : full(NewRxml(RecordRootName)) {
  FormatText(path_, sizeof path_, "%s\\%s", setupState.destinationDir, RecordFileName);
  if (full && !full->Load(path_)) KeepUnreadRecord();
}

bool Log::Record(const char* tag, const char* text) {
  if (text == nullptr || *text == '\0' || !full) return false;
  return full->AddUnique(tag, text);
}

void Log::RecordPath(const char* tag, const char* directory, const char* name) {
  // Sized to fit: a path recorded cut would name another file.
  size_t size = strlen(directory) + 1 + strlen(name) + 1;
  std::unique_ptr<char[]> path(new (std::nothrow) char[size]);
  if (!path) return;
  FormatText(path.get(), size, "%s\\%s", directory, name);
  Record(tag, path.get());
}

void Log::Rollback() { journal.Rollback(); }

RecordWrite Log::Commit() {
  std::unique_ptr<Rxml> merged = NewRxml(RecordRootName);
  // Read again: the upgrade clean-up may have put the old file aside during the run. A file
  // that cannot be read whole now is not overwritten.
  if (!merged || !full || !merged->Load(path_)) return RecordWrite::CannotCreate;
  for (const char* tag : RecordTags)
    for (Rxml* entry = full->FindFirst(tag); entry; entry = full->FindNext())
      merged->AddUnique(tag, entry->GetText());
  KeepOtherElements(*full, *merged);
  RecordWrite written = ReplaceRecordFile(*merged, path_);
  if (written == RecordWrite::Written) restartNeeded_ = !journal.Commit();
  return written;
}

// The earlier record holds what the reader does not take in (another root, a document type,
// binary bytes): rewriting it from what was read would lose the rest. It moves to a free
// name beside it, which the record lists, so that the uninstaller still finds it; a rollback
// moves it back. When it cannot move (in use, say), it stays, and Commit refuses to
// overwrite it.
void Log::KeepUnreadRecord() {
  DWORD attributes = GetFileAttributesA(path_);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  char kept[MAX_PATH];
  for (int number = 1; number <= KeptRecordNames; ++number) {
    if (!FormatText(kept, sizeof kept, KeptRecordFormat, setupState.destinationDir, number))
      return;
    if (MoveFileA(path_, kept)) {
      journal.Moved(path_, kept);
      Record(TagFile, kept);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return;
  }
}
