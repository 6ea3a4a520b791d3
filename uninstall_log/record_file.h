// Writing the uninstall record as both programs do: never in place. A full disk or a crash
// while it is written must not leave Uninstall.dat cut short, the record of an installation
// lost.
#pragma once

class Rxml;

enum class RecordWrite {
  Written,
  CannotCreate,  // no new file could be made beside the record, or it could not replace it
  CannotWrite,   // the new file could not be written whole (a full disk)
};

// Writes root to a new file in the record's folder, then moves it over the file at path in
// one step. On anything but Written the file at path is as it was.
RecordWrite ReplaceRecordFile(const Rxml& root, const char* path);
