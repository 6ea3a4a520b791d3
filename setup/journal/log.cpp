#include "setup/journal/log.h"

#include <cstring>
#include <new>

#include "common/product.h"
#include "common/run_log.h"
#include "common/text.h"
#include "record/record_check.h"
#include "record/record_file.h"
#include "setup/catalogue.h"
#include "setup/state.h"

namespace {

bool IsFile(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether the uninstaller would act on the record in the file at path: read back by its
// own check, as it reads it.
bool UninstallerAccepts(const char* path) {
  std::unique_ptr<Rxml> root = NewRxml(RecordRootName);
  return root && LoadRecord(path, *root) == RecordState::Usable;
}

}  // namespace

Log::Log() : Log(nullptr) {}

Log::Log(const JournalPlace& place) : Log(&place) {}

Log::Log(const JournalPlace* place)
    : full(NewRxml(RecordRootName)), known_(full.get()), own_(NewRxml(RecordRootName)) {
  FormatText(path_, sizeof path_, "%s\\%s", setupState.destinationDir, RecordFileName);
  // On disk before the earlier record may be moved.
  if (place != nullptr) began_ = journal.Begin(*place);
  if (began_) TakeEarlierRecord();
}

bool Log::Record(const char* tag, const char* text) {
  if (text == nullptr || *text == '\0' || !full) return false;
  if (own_) own_->AddUnique(tag, text);
  return known_.AddUnique(tag, text);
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
  if (!merged || !full) return RecordWrite::CannotCreate;
  // Read again: the upgrade clean-up may have put the old file aside during the run. A file
  // that is not a whole record of Tavlo's now (one that could not be kept aside) is not
  // overwritten.
  bool there = IsFile(path_);
  if (!merged->Load(path_) || (there && !NamesTheProduct(*merged)))
    return RecordWrite::CannotCreate;
  MergeRecord(*merged, *full);
  known_.Reindex();  // the merge took full's entries
  return ReplaceRecord(*merged);
}

// Each step is in the journal before it is taken, so that a run killed in the middle of
// them is undone whole, the old record put back; once the new record is in place, the commit
// is noted, and from then on the run is finished, at the next start if need be.
RecordWrite Log::ReplaceRecord(const Rxml& merged) {
  char written[MAX_PATH];
  RecordWrite result = WriteBeside(merged, written);
  if (result == RecordWrite::Written && !UninstallerAccepts(written)) {
    DeleteFileA(written);
    result = WriteOwnRecord(written);
  }
  if (result != RecordWrite::Written) return result;
  if (!journal.WillWrite(path_) || !MoveFileExA(written, path_, MOVEFILE_WRITE_THROUGH))
    return RecordWrite::CannotCreate;
  return journal.Commit() ? RecordWrite::Written : RecordWrite::CannotWrite;
}

// A new file beside the record, in the journal before it is made, holding record.
RecordWrite Log::WriteBeside(const Rxml& record, char (&written)[MAX_PATH]) {
  if (!journal.FreeNameBeside(path_, written) || !journal.WillWrite(written))
    return RecordWrite::CannotCreate;
  return WriteNewRecordFile(record, written);
}

// With the earlier record merged in, the uninstaller would refuse the record, and the product
// could never be removed: the earlier one is kept as it is under another name, which the
// record lists, and the record holds this run's own entries. (An earlier record the upgrade
// clean-up put aside goes with the rest of the earlier version.)
RecordWrite Log::WriteOwnRecord(char (&written)[MAX_PATH]) {
  if (IsFile(path_)) {
    char kept[MAX_PATH];
    if (!KeepEarlierRecord(kept)) return RecordWrite::CannotCreate;
    Record(TagFile, kept);
    LogLine("Merged, the record would be one the uninstaller refuses: the earlier record is "
            "kept as %s", kept);
  }
  std::unique_ptr<Rxml> record = NewRxml(RecordRootName);
  if (!record || !own_) return RecordWrite::CannotCreate;
  MergeRecord(*record, *own_);
  RecordWrite result = WriteBeside(*record, written);
  if (result != RecordWrite::Written || UninstallerAccepts(written)) return result;
  DeleteFileA(written);
  SetLastError(ERROR_INVALID_DATA);
  return RecordWrite::CannotWrite;
}

// The earlier Uninstall.dat is merged when it is a whole record of Tavlo's. One that is
// Tavlo's but holds what the reader does not take in (a comment, binary bytes) would lose
// the rest if it were rewritten from what was read: it moves to a free name beside it, which
// the record lists, so that the uninstaller still finds it, and what was read of it is
// merged. A file of that name that is no record of Tavlo's (another program's, the user's)
// moves likewise but stays its owner's: nothing of it is recorded. A rollback moves either
// back. One that cannot move (in use, say) stays, and Commit refuses to overwrite it.
void Log::TakeEarlierRecord() {
  if (!full || !IsFile(path_)) return;
  bool whole = full->Load(path_);
  bool tavlos = NamesTheProduct(*full);
  if (!tavlos) full->children.Clear();
  known_.Reindex();
  char kept[MAX_PATH];
  if ((whole && tavlos) || !KeepEarlierRecord(kept)) return;
  if (tavlos) Record(TagFile, kept);
  else LogLine("Not a record of %s, so not recorded: kept for its owner as %s", ProductName, kept);
}

bool Log::KeepEarlierRecord(char (&kept)[MAX_PATH]) {
  for (int number = 1; number <= KeptRecordNames; ++number) {
    if (!FormatText(kept, sizeof kept, "%s\\", setupState.destinationDir) ||
        !AppendText(kept, sizeof kept, KeptRecordFormat, number))
      return false;
    if (GetFileAttributesA(kept) != INVALID_FILE_ATTRIBUTES) continue;  // taken
    return journal.Move(path_, kept);
  }
  return false;
}
