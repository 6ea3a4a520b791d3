// Uninstall.dat read from disk and checked (uninstall/record_check.h).
#pragma once

class Rxml;

enum class RecordState {
  Unreadable,  // missing, or it cannot be opened or read
  Damaged,     // cut short, not Tavlo's, or too large
  Usable,
};

// Reads the record at path into root (an element named UNINSTALL).
RecordState LoadRecord(const char* path, Rxml& root);
