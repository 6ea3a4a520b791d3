// Whether the bytes of an Uninstall.dat are a record the uninstaller may act on. The reader
// of the record never rejects its input (see xml/readxml.h): a record cut short by a full
// disk or a crash still reads, as fewer entries. The uninstaller removes nothing on the word
// of such a record, nor of one that is not Tavlo's.
#pragma once

#include <cstddef>

class Rxml;

// Largest record read. Setup's records hold a few kilobytes, and merging keeps each entry
// once; the bound keeps the plan's search for duplicates short whatever a file holds.
constexpr size_t MaxRecordSize = 1024 * 1024;

// Reads the record's bytes into root (an element named UNINSTALL). True when the record is
// whole and Tavlo's: read in whole (see Readxml::TakenWhole: nothing cut off, no zero byte,
// nothing the reader leaves out) and with an APPNAME entry that names the product. On false
// root may hold part of what was read.
bool ReadRecord(const char* bytes, size_t length, Rxml& root);

// Whether one of root's APPNAME entries names the product: what makes a record Tavlo's.
bool NamesTheProduct(Rxml& root);
