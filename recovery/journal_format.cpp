#include "recovery/journal_format.h"

#include <cstring>
#include <new>

#include "common/product.h"
#include "common/text.h"

namespace {

constexpr char Magic[] = "TavloJournal";
constexpr size_t MagicSize = sizeof Magic - 1;
// 1 had no run id: a journal of that format cannot be told to be the last run's.
constexpr uint8_t FormatVersion = 2;
constexpr size_t IdOffset = JournalHeaderSize - sizeof(JournalId::bytes);

uint32_t Get32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

bool AllZero(const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// The fields of a payload, one after the other.
class Fields {
 public:
  Fields(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) {}
  bool Next(const uint8_t*& data, uint32_t& size) {
    if (end_ - at_ < 4) return false;
    size = Get32(at_);
    if (size_t(end_ - at_ - 4) < size) return false;
    data = at_ + 4;
    at_ += 4 + size;
    return true;
  }
  // A path or key name: not empty, one terminator at its end.
  bool NextText(const char*& text) {
    const uint8_t* data;
    uint32_t size;
    if (!Next(data, size) || size < 2 || size > MaxTextSize || data[size - 1] != 0 ||
        memchr(data, 0, size - 1) != nullptr)
      return false;
    text = reinterpret_cast<const char*>(data);
    return true;
  }
  bool NextNumber(uint32_t& number) {
    const uint8_t* data;
    uint32_t size;
    if (!Next(data, size) || size != 4) return false;
    number = Get32(data);
    return true;
  }
  const uint8_t* at() const { return at_; }
  bool AtEnd() const { return at_ == end_; }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

// Whether parent\name is the key at path.
bool IsKeyAt(const char* path, const char* parent, const char* name) {
  const size_t length = strlen(parent);
  return StartsWithNoCase(path, parent) && path[length] == '\\' &&
         EqualsNoCase(path + length + 1, name);
}

// Only the keys a run writes are ever saved: the product's own two, with their earlier
// values; and the App Paths and Uninstall keys that hold them, which Windows makes below a
// user's root only once some program registered itself there, so that a run makes the one
// missing and notes it as absent before. A record naming another key, or one of those two
// as there before, did not come from Setup: carrying it out would let a file rewrite any
// part of the registry.
bool IsKeySetupWrites(const JournalRecord& record) {
  if ((EqualsNoCase(record.path, AppPathsKey) && EqualsNoCase(record.other, ProductExeName)) ||
      (EqualsNoCase(record.path, UninstallKey) && EqualsNoCase(record.other, ProductName)))
    return true;
  return !record.existed && record.valuesSize == 0 &&
         (IsKeyAt(AppPathsKey, record.path, record.other) ||
          IsKeyAt(UninstallKey, record.path, record.other));
}

// The key, whether it existed, and its values, which fill the rest of the payload.
bool ReadKeyFields(Fields& fields, const uint8_t* end, JournalRecord& record) {
  uint32_t existed = 0;
  if (!fields.NextText(record.path) || !fields.NextText(record.other) ||
      !fields.NextNumber(existed) || existed > 1)
    return false;
  record.existed = existed == 1;
  record.values = fields.at();
  record.valuesSize = size_t(end - fields.at());
  if (!IsKeySetupWrites(record)) return false;
  // Every value must read whole, to the last byte.
  KeyValues values(record);
  KeyValue value;
  const uint8_t* read = record.values;
  while (values.Next(value)) read = value.data + value.dataSize;
  return read == end;
}

// The payload's fields, checked against what its change needs.
bool ReadPayload(const uint8_t* payload, uint32_t length, JournalRecord& record) {
  if (length < 1) return false;
  record.change = Change(payload[0]);
  Fields fields(payload + 1, payload + length);
  record.path = record.other = nullptr;
  record.existed = false;
  record.values = nullptr;
  record.valuesSize = 0;
  switch (record.change) {
    case Change::Written:
    case Change::CreatedFolder:
    case Change::RemoveOnCommit:
      return fields.NextText(record.path) && fields.AtEnd();
    case Change::KeptAside:
    case Change::Moved:
      return fields.NextText(record.path) && fields.NextText(record.other) && fields.AtEnd();
    case Change::Committed:
      return fields.AtEnd();
    case Change::Key:
      return ReadKeyFields(fields, payload + length, record);
  }
  return false;
}

enum class Check { Whole, Cut, Bad, Invalid };

// Whether the record at offset checks out. One that cannot be whole within the file (its
// header or its length run past the end) was cut; one whole in length but not in content is
// bad; one whose bytes are as written (the checksum holds) but that Setup never writes is
// invalid.
Check CheckRecord(const uint8_t* bytes, size_t size, size_t offset, JournalRecord& record) {
  const size_t remaining = size - offset;
  if (remaining < RecordHeaderSize) return Check::Cut;
  const uint8_t* header = bytes + offset;
  uint32_t length = Get32(header);
  if (Get32(header + 4) != ~length || length == 0 || length > MaxRecordLength) return Check::Bad;
  if (length > remaining - RecordHeaderSize) return Check::Cut;
  const uint8_t* payload = header + RecordHeaderSize;
  if (Get32(header + 8) != Checksum(payload, length)) return Check::Bad;
  if (!ReadPayload(payload, length, record)) return Check::Invalid;
  record.offset = offset;
  record.next = offset + RecordHeaderSize + length;
  return Check::Whole;
}

// Whether the record at offset, whole in length, ends exactly where the file does.
bool FillsTheRest(const uint8_t* bytes, size_t size, size_t offset) {
  uint32_t length = Get32(bytes + offset);
  return Get32(bytes + offset + 4) == ~length && offset + RecordHeaderSize + length == size;
}

bool IsMagicPrefix(const uint8_t* bytes, size_t size) {
  return size == 0 || memcmp(bytes, Magic, size < MagicSize ? size : MagicSize) == 0;
}

}  // namespace

bool ByteBuffer::Append(const void* bytes, size_t size) {
  if (size > capacity_ - size_) {
    size_t capacity = capacity_ < 256 ? 256 : capacity_;
    while (capacity - size_ < size) capacity *= 2;
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
    if (!grown) return false;
    if (size_ > 0) memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  if (size > 0) memcpy(data_.get() + size_, bytes, size);
  size_ += size;
  return true;
}

bool operator==(const JournalId& a, const JournalId& b) {
  return memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

void JournalHeader(uint8_t (&out)[JournalHeaderSize], const JournalId& id) {
  memset(out, 0, sizeof out);
  memcpy(out, Magic, MagicSize);
  out[MagicSize] = FormatVersion;
  memcpy(out + IdOffset, id.bytes, sizeof id.bytes);
}

RecordWriter::RecordWriter(Change change) {
  uint8_t start[RecordHeaderSize + 1] = {};
  start[RecordHeaderSize] = uint8_t(change);
  ok_ = bytes_.Append(start, sizeof start);
}

void RecordWriter::AddBytes(const void* bytes, uint32_t size) {
  uint8_t length[4];
  Put32(length, size);
  ok_ = ok_ && bytes_.Append(length, 4) && bytes_.Append(bytes, size);
}

void RecordWriter::AddText(const char* text) {
  size_t size = text != nullptr ? strlen(text) + 1 : 0;
  if (size < 2 || size > MaxTextSize) {
    ok_ = false;
    return;
  }
  AddBytes(text, uint32_t(size));
}

void RecordWriter::AddNumber(uint32_t number) {
  uint8_t bytes[4];
  Put32(bytes, number);
  AddBytes(bytes, 4);
}

const uint8_t* RecordWriter::Finish() {
  size_t length = bytes_.size() - RecordHeaderSize;
  if (!ok_ || length > MaxRecordLength) return nullptr;
  // The header is written into the buffer's first bytes, reserved at construction.
  uint8_t* header = const_cast<uint8_t*>(bytes_.data());
  Put32(header, uint32_t(length));
  Put32(header + 4, ~uint32_t(length));
  Put32(header + 8, Checksum(header + RecordHeaderSize, length));
  // Read back as the next start reads it: a record it would not take (a key it does not
  // know, say) would make the whole journal damage there, and nothing of the run would be
  // undone. Refused here, the change it announces is never made.
  JournalRecord record;
  if (CheckRecord(bytes_.data(), bytes_.size(), 0, record) != Check::Whole) {
    ok_ = false;
    return nullptr;
  }
  return bytes_.data();
}

JournalScan ScanJournal(const uint8_t* bytes, size_t size) {
  JournalScan scan;
  if (size < JournalHeaderSize) {
    // A header cut while it was written: the run had not begun to change anything.
    scan.state = IsMagicPrefix(bytes, size) ? JournalState::Empty : JournalState::Foreign;
    return scan;
  }
  if (!IsMagicPrefix(bytes, MagicSize) || bytes[MagicSize] != FormatVersion) {
    scan.state = JournalState::Foreign;
    return scan;
  }
  memcpy(scan.id.bytes, bytes + IdOffset, sizeof scan.id.bytes);
  size_t offset = JournalHeaderSize;
  JournalRecord record;
  while (offset < size) {
    Check check = CheckRecord(bytes, size, offset, record);
    if (check == Check::Whole) {
      ++scan.records;
      scan.committed = scan.committed || record.change == Change::Committed;
      offset = record.next;
      continue;
    }
    // Bytes that do not check out are the end that a kill or a power loss cut when nothing
    // whole follows them: a header or length that runs past the end, a record that fills
    // the file to its end, or space the system allocated but never wrote (zeros).
    bool last = check == Check::Cut || (check == Check::Bad && FillsTheRest(bytes, size, offset)) ||
                AllZero(bytes + offset, size - offset);
    if (check == Check::Invalid || !last) {
      scan.state = JournalState::Damaged;
      scan.damageAt = offset;
      return scan;
    }
    scan.cutShort = true;
    break;
  }
  scan.state = JournalState::Readable;
  scan.end = offset;
  return scan;
}

bool ReadRecord(const uint8_t* bytes, size_t end, size_t offset, JournalRecord& record) {
  return offset < end && CheckRecord(bytes, end, offset, record) == Check::Whole;
}

bool KeyValues::Next(KeyValue& value) {
  Fields fields(at_, end_);
  const uint8_t* name;
  if (!fields.Next(name, value.nameSize) || value.nameSize < 2 || value.nameSize % 2 != 0 ||
      name[value.nameSize - 1] != 0 || name[value.nameSize - 2] != 0 ||
      !fields.NextNumber(value.type) || !fields.Next(value.data, value.dataSize))
    return false;
  value.name = name;
  at_ = fields.at();
  return true;
}

uint32_t Checksum(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}
