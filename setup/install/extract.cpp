#include "setup/install/extract.h"

#include <cstring>

#include "common/file_error.h"
#include "common/stdio_file.h"
#include "common/text.h"
#include "setup/inflate_stream.h"
#include "setup/install/install_folder.h"
#include "setup/journal/log.h"
#include "setup/payload.h"
#include "setup/progress/progress.h"
#include "setup/report_error.h"
#include "setup/state.h"

namespace {

constexpr unsigned kPieceSize = 1024;

// Inflates the stream into the open file piece by piece. A cancel confirmed while the
// progress window handles its messages stops it after the current piece, without error.
bool InflateInto(HWND owner, InflateStream& inflater, FILE* file) {
  z_stream& z = inflater.stream;
  unsigned char piece[kPieceSize];
  bool result = true;
  do {
    z.next_out = piece;
    z.avail_out = kPieceSize;
    int status = inflate(&z, Z_NO_FLUSH);
    size_t produced = kPieceSize - z.avail_out;
    if (produced > 0) {
      // Written before the error is looked at: what was inflated is kept on disk.
      if (fwrite(piece, 1, produced, file) < produced)
        result = ReportSystemError(owner, GetLastError(), "I/O error");
      setupState.progress->AddBytes(static_cast<int32_t>(produced));
    }
    if (status == Z_STREAM_END) break;
    if (status != Z_OK) result = ReportError(owner, "Decompression error");
  } while (!setupState.cancelRequested && result);
  return result;
}

}  // namespace

bool ExtractFile(HWND owner, const char* directory, int row) {
  return ExtractEntry(owner, directory, FileTable[row]);
}

bool ExtractEntry(HWND owner, const char* directory, const FileEntry& entry) {
  char status[MAX_PATH + 16];
  FormatText(status, sizeof status, "Copying %s...", entry.name);
  setupState.progress->SetStatus(status);

  char target[MAX_PATH];
  // A path too long for the platform cannot be created: say so rather than cut it.
  if (!FormatText(target, sizeof target, "%s\\%s", directory, entry.name))
    return ReportSystemError(owner, ERROR_FILENAME_EXCED_RANGE, "Can't create file %s\\%s",
                             directory, entry.name);
  // Its folders first, so that they are in the journal before the file: undone newest first,
  // a folder is then emptied of the run's files before its own turn comes.
  CreateParentFolders(TagFolder, target);
  // A file already there is kept aside, not overwritten: a run that does not finish puts
  // it back. One held by another program cannot be, and the exit code says so.
  if (!setupState.log->journal.WillWrite(target))
    return ReportSystemError(owner, GetLastError(), "Can't create file %s", target);
  StdioFile file(target, "wb");
  if (file.get() == nullptr)
    return ReportSystemError(owner, GetLastError(), "Can't create file %s", target);

  // Recorded before the first byte, so that a copy left incomplete is still undone. The
  // destination is the installation's when the walk above made it (and recorded it), or
  // when it holds an earlier installation, the one App Paths names; one that was there for
  // another reason is its owner's, which the uninstaller must not remove once it is empty.
  if (EqualsNoCase(directory, setupState.installedDir))
    setupState.log->Record(TagFolder, directory);
  setupState.log->Record(TagFile, target);

  InflateStream inflater;
  if (!inflater.ok()) return ReportError(owner, "Decompression error");
  // A missing resource leaves no input: inflate then reports a stream error.
  inflater.stream.next_in = const_cast<Bytef*>(FindPayload(entry));
  inflater.stream.avail_in = static_cast<uInt>(entry.compressedSize);
  if (!InflateInto(owner, inflater, file.get())) return false;
  // The last buffered bytes reach the disk at the close: a full disk may show only there.
  return file.Close() || ReportSystemError(owner, GetLastError(), "I/O error");
}

bool InstallFile(HWND owner, int row) { return ExtractFile(owner, setupState.destinationDir, row); }

void CreateParentFolders(const char* tag, char* path) {
  char* separator = strrchr(path, '\\');
  if (separator == nullptr || separator == path) return;
  *separator = '\0';
  // The walk goes up only while a parent is missing: a folder that was there before this run
  // is the user's, neither recorded nor removed by a rollback or the uninstaller.
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && IsMissing(GetLastError())) {
    CreateParentFolders(tag, path);
    if (setupState.log->journal.CreateFolder(path, CreateInstallFolder))
      setupState.log->Record(tag, path);
  }
  *separator = '\\';
}
