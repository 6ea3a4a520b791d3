// recovery: what both programs need about a Setup run that did not end: the journal's format
// on disk (this file), its place, carrying it out at the next start, what the user is told,
// and the claim that lets one Setup or Uninstall run at a time.
//
// The journal of an install run, as it lies on disk. Setup appends one record per change and
// flushes it to the disk before it makes the change; a run that ends deletes its journal.
// One found at a start is what a killed run left, and is carried out: undone, or finished
// when the run had already begun to commit. Pure: built and tested natively.
//
// Layout (numbers are 32-bit little-endian):
//   header   "TavloJournal", a format byte (2), three zero bytes, and the run's id (16 bytes),
//            which ties the journal to the run that wrote it (recovery/journal_place.h): 32
//            bytes
//   record   length L, L with every bit flipped, CRC-32 of the payload, then the payload:
//              a change byte, then fields, each a length and that many bytes
// A record cut by a kill (or by power lost before its flush) runs past the end of the file
// or ends it with bytes that do not check out: it is passed over, since the change it
// announced had not begun. A record that does not check out with whole records after it is
// damage: such a journal is not acted on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr size_t JournalHeaderSize = 32;
constexpr size_t RecordHeaderSize = 12;
// Far above any record Setup writes (the largest holds a registry key's values); a length
// above it is damage, not a record.
constexpr uint32_t MaxRecordLength = 1u << 24;
// Paths and key names of a record, terminator included.
constexpr uint32_t MaxTextSize = 1024;

// What tells one run's journal from another's: random bytes that each run makes anew.
struct JournalId {
  uint8_t bytes[16] = {};
};
bool operator==(const JournalId& a, const JournalId& b);
inline bool operator!=(const JournalId& a, const JournalId& b) { return !(a == b); }

// What a record says the run changed. The numbers are on disk: never renumber.
enum class Change : uint8_t {
  Written = 1,         // path: a file the run writes (its earlier file, if any, was kept aside)
  KeptAside = 2,       // path moved to other, to be deleted once the run is committed
  Moved = 3,           // path moved to other, for good
  CreatedFolder = 4,   // path: a folder the run makes
  RemoveOnCommit = 5,  // path: a folder to remove, when empty, once the run is committed
  Key = 6,             // a registry key as it was before the run wrote it
  Committed = 7,       // the run is finished: what follows only lets go of what it kept
};

// Bytes that grow as they are appended to. On memory running out it stops growing and says
// so; what it holds stays whole.
class ByteBuffer {
 public:
  bool Append(const void* bytes, size_t size);
  // Drops everything from size on.
  void Cut(size_t size) {
    if (size < size_) size_ = size;
  }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The journal's header for the run of this id.
void JournalHeader(uint8_t (&out)[JournalHeaderSize], const JournalId& id);

// One record, built field by field. ok() is false when memory ran out or a field was refused
// (a text that is empty or too long): such a record must not be appended.
class RecordWriter {
 public:
  explicit RecordWriter(Change change);
  void AddText(const char* text);
  void AddBytes(const void* bytes, uint32_t size);
  void AddNumber(uint32_t number);
  bool ok() const { return ok_; }
  // The whole record, its header with the checksum included; null when not ok(), or when
  // the record would not read back as ScanJournal reads it (then ok() is false from now on).
  const uint8_t* Finish();
  size_t size() const { return bytes_.size(); }

 private:
  ByteBuffer bytes_;
  bool ok_;
};

enum class JournalState {
  Empty,     // nothing, or a header cut short: no change had begun
  Readable,  // a header and whole records (perhaps a last one cut, passed over)
  Damaged,   // a record that does not check out with more after it, or one Setup never writes
  Foreign,   // not a journal of this program
};

struct JournalScan {
  JournalState state = JournalState::Empty;
  JournalId id;         // Readable: the id of the run that wrote it
  size_t end = 0;       // Readable: where the last whole record ends
  size_t records = 0;   // Readable: how many whole records there are
  bool cutShort = false;  // Readable: a last record was passed over
  bool committed = false;  // Readable: a Committed record is among them
  size_t damageAt = 0;  // Damaged: the offset of the first record that does not check out
};

JournalScan ScanJournal(const uint8_t* bytes, size_t size);

// A record of a Readable journal, with pointers into its bytes.
struct JournalRecord {
  Change change = Change::Written;
  size_t offset = 0;  // where the record begins
  size_t next = 0;    // where the next one begins
  // The path, the moved or kept file's new place; for Key the parent key and the key's name.
  // Each ends with its terminator.
  const char* path = nullptr;
  const char* other = nullptr;
  bool existed = false;  // Key: the key was there before the run
  // Key: its values, read with KeyValues.
  const uint8_t* values = nullptr;
  size_t valuesSize = 0;
};

// Reads the record at offset of a journal that ScanJournal found Readable (offset is
// JournalHeaderSize or a record's next). False at end or on a record that does not check out.
bool ReadRecord(const uint8_t* bytes, size_t end, size_t offset, JournalRecord& record);

// A registry value as a Key record holds it: its name in UTF-16 (terminator included) and
// its type and bytes, as the registry keeps them.
struct KeyValue {
  const uint8_t* name = nullptr;
  uint32_t nameSize = 0;
  uint32_t type = 0;
  const uint8_t* data = nullptr;
  uint32_t dataSize = 0;
};

class KeyValues {
 public:
  explicit KeyValues(const JournalRecord& record)
      : at_(record.values), end_(record.values + record.valuesSize) {}
  // The next value; false after the last.
  bool Next(KeyValue& value);

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

// The CRC-32 of zlib and PNG. Computed bit by bit: the programs link no table for it.
uint32_t Checksum(const uint8_t* bytes, size_t size);
