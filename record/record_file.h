// Uninstall.dat on disk, as both programs read and write it. It is never written in place:
// a full disk or a crash while it is written must not leave it cut short, the record of an
// installation lost.
#pragma once

#include <windows.h>

class Rxml;

enum class RecordWrite {
  Written,
  CannotCreate,  // no new file could be made beside the record, or it could not replace it
  CannotWrite,   // the new file could not be written whole (a full disk)
};

// Makes an empty file of a name no other file has, in the folder of path (so that moving
// a file there is a rename on the same volume), and puts its path in out. False when path
// names no folder or no file could be made there.
bool NewFileBeside(const char* path, char (&out)[MAX_PATH]);

// Writes root to a new file in the record's folder, then moves it over the file at path in
// one step. On anything but Written the file at path is as it was.
RecordWrite ReplaceRecordFile(const Rxml& root, const char* path);

// Writes root to a new file at path, where no file may be yet, and flushes it to the disk.
// On anything but Written no file is left at path.
RecordWrite WriteNewRecordFile(const Rxml& root, const char* path);

enum class RecordState {
  Unreadable,  // missing, or it cannot be opened or read
  Damaged,     // cut short, not Tavlo's, or too large (record/record_check.h)
  Usable,
};

// Reads the record at path into root (an element named UNINSTALL) and checks it.
RecordState LoadRecord(const char* path, Rxml& root);
