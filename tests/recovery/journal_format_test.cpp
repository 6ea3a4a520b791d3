// The journal as it lies on disk: every record reads back as written, and a journal cut by a
// kill, damaged, empty or not a journal at all is told apart from a whole one.
#include "recovery/journal_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kAppPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
const std::string kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kCurrentVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";

void Add(Bytes& to, const uint8_t* bytes, size_t size) { to.insert(to.end(), bytes, bytes + size); }

JournalId Id(uint8_t first) {
  JournalId id;
  for (size_t i = 0; i < sizeof id.bytes; ++i) id.bytes[i] = uint8_t(first + 7 * i);
  return id;
}

Bytes Header(const JournalId& id = JournalId()) {
  uint8_t header[JournalHeaderSize];
  JournalHeader(header, id);
  return Bytes(header, header + sizeof header);
}

// The record's bytes; none when the writer refused it.
Bytes Finished(RecordWriter& writer) {
  const uint8_t* bytes = writer.Finish();
  return bytes != nullptr ? Bytes(bytes, bytes + writer.size()) : Bytes();
}

Bytes PathRecord(Change change, const char* path, const char* other = nullptr) {
  RecordWriter writer(change);
  writer.AddText(path);
  if (other != nullptr) writer.AddText(other);
  return Finished(writer);
}

// A UTF-16 value name with its terminator, as the registry gives it.
std::string Utf16(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text + u'\0') bytes += {char(c & 0xFF), char(c >> 8)};
  return bytes;
}

struct Value {
  std::string name;  // UTF-16 bytes
  uint32_t type;
  std::string data;
};

Bytes KeyRecord(const std::string& parent, const std::string& name, bool existed,
                const std::vector<Value>& values) {
  RecordWriter writer(Change::Key);
  writer.AddText(parent.c_str());
  writer.AddText(name.c_str());
  writer.AddNumber(existed ? 1 : 0);
  for (const Value& value : values) {
    writer.AddBytes(value.name.data(), uint32_t(value.name.size()));
    writer.AddNumber(value.type);
    writer.AddBytes(value.data.data(), uint32_t(value.data.size()));
  }
  return Finished(writer);
}

// A record whose checksum holds over a payload Setup never writes.
Bytes RawRecord(const Bytes& payload) {
  Bytes record(RecordHeaderSize);
  uint32_t words[3] = {uint32_t(payload.size()), ~uint32_t(payload.size()),
                       Checksum(payload.data(), payload.size())};
  for (int w = 0; w < 3; ++w)
    for (int i = 0; i < 4; ++i) record[4 * w + i] = uint8_t(words[w] >> (8 * i));
  record.insert(record.end(), payload.begin(), payload.end());
  return record;
}

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) Add(all, part.data(), part.size());
  return all;
}

JournalScan Scan(const Bytes& bytes) { return ScanJournal(bytes.data(), bytes.size()); }

const Bytes kFirst = PathRecord(Change::CreatedFolder, "C:\\Program Files\\Tavlo");
const Bytes kMiddle =
    PathRecord(Change::KeptAside, "C:\\Program Files\\Tavlo\\Tavlo.exe",
               "C:\\Program Files\\Tavlo\\Tav1A2B.tmp");
const Bytes kLast = PathRecord(Change::Written, "C:\\Program Files\\Tavlo\\Tavlo.exe");
const Bytes kWhole = Join({Header(), kFirst, kMiddle, kLast});
const size_t kLastAt = kWhole.size() - kLast.size();
const size_t kMiddleAt = JournalHeaderSize + kFirst.size();

}  // namespace

TEST(JournalFormat, EveryRecordReadsBackAsWritten) {
  const std::vector<Value> values = {
      {Utf16(u""), 1, std::string("C:\\Tavlo\\Tavlo.exe\0", 19)},
      {Utf16(u"Note \u4E2D\u6587"), 1, Utf16(u"\u0141\u00F3d\u017A")},
      {Utf16(u"EstimatedSize"), 4, std::string("\x10\x27\0\0", 4)},
      {Utf16(u"Empty"), 3, ""},
  };
  const struct {
    const char* title;
    Bytes record;
    Change change;
    const char* path;
    const char* other;
    bool existed;
  } cases[] = {
      {"a file written", PathRecord(Change::Written, "C:\\T\\a.txt"), Change::Written,
       "C:\\T\\a.txt", nullptr, false},
      {"a file kept aside", PathRecord(Change::KeptAside, "C:\\T\\a.txt", "C:\\T\\Tav1.tmp"),
       Change::KeptAside, "C:\\T\\a.txt", "C:\\T\\Tav1.tmp", false},
      {"a file moved, code page 1252", PathRecord(Change::Moved, "C:\\T\\Fran\xE7" "ais.qlf",
                                                  "C:\\T\\Fran\xE7" "ais (v2.1).qlf"),
       Change::Moved, "C:\\T\\Fran\xE7" "ais.qlf", "C:\\T\\Fran\xE7" "ais (v2.1).qlf", false},
      {"a folder made", PathRecord(Change::CreatedFolder, "C:\\T"), Change::CreatedFolder,
       "C:\\T", nullptr, false},
      {"a folder for the commit", PathRecord(Change::RemoveOnCommit, "C:\\T"),
       Change::RemoveOnCommit, "C:\\T", nullptr, false},
      {"a key with values", KeyRecord(kAppPaths, "Tavlo.exe", true, values), Change::Key,
       kAppPaths.c_str(), "Tavlo.exe", true},
      {"a key that was not there", KeyRecord(kUninstall, "TAVLO", false, {}), Change::Key,
       kUninstall.c_str(), "TAVLO", false},
      // Below a user's root Windows makes these only once some program registered itself
      // there: a run makes the one missing.
      {"App Paths, made by the run", KeyRecord(kCurrentVersionKey, "App Paths", false, {}),
       Change::Key, kCurrentVersionKey.c_str(), "App Paths", false},
      {"the Uninstall key, made by the run", KeyRecord(kCurrentVersionKey, "uninstall", false, {}),
       Change::Key, kCurrentVersionKey.c_str(), "uninstall", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Bytes journal = Join({Header(Id(0xA5)), c.record});
    JournalScan scan = Scan(journal);
    ASSERT_EQ(scan.state, JournalState::Readable);
    EXPECT_TRUE(scan.id == Id(0xA5));
    EXPECT_FALSE(scan.id == Id(0xA6));
    EXPECT_EQ(scan.records, 1u);
    EXPECT_EQ(scan.end, journal.size());
    EXPECT_FALSE(scan.cutShort);
    EXPECT_FALSE(scan.committed);
    JournalRecord record;
    ASSERT_TRUE(ReadRecord(journal.data(), scan.end, JournalHeaderSize, record));
    EXPECT_EQ(record.change, c.change);
    EXPECT_STREQ(record.path, c.path);
    EXPECT_STREQ(record.other, c.other);
    EXPECT_EQ(record.next, journal.size());
    if (c.change != Change::Key) continue;
    EXPECT_EQ(record.existed, c.existed);
    KeyValues read(record);
    KeyValue value;
    for (const Value& expected : record.existed ? values : std::vector<Value>{}) {
      ASSERT_TRUE(read.Next(value));
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(value.name), value.nameSize),
                expected.name);
      EXPECT_EQ(value.type, expected.type);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(value.data), value.dataSize),
                expected.data);
    }
    EXPECT_FALSE(read.Next(value));
  }
}

TEST(JournalFormat, ACommittedRunIsToldFromOneToUndo) {
  RecordWriter committed(Change::Committed);
  JournalScan scan = Scan(Join({kWhole, Finished(committed)}));
  EXPECT_EQ(scan.state, JournalState::Readable);
  EXPECT_EQ(scan.records, 4u);
  EXPECT_TRUE(scan.committed);
  EXPECT_FALSE(Scan(kWhole).committed);
}

// A kill or a power cut ends the journal inside its last record: whatever of it reached the
// disk is passed over, since the change it announced had not begun; every record before it
// is whole.
TEST(JournalFormat, ALastRecordCutAnywhereIsPassedOver) {
  for (size_t size = kLastAt; size < kWhole.size(); ++size) {
    SCOPED_TRACE(size - kLastAt);
    JournalScan scan = Scan(Bytes(kWhole.begin(), kWhole.begin() + size));
    EXPECT_EQ(scan.state, JournalState::Readable);
    EXPECT_EQ(scan.records, 2u);
    EXPECT_EQ(scan.end, kLastAt);
    EXPECT_EQ(scan.cutShort, size > kLastAt);
  }
  // The system may have made room for the record and lost power before writing it: zeros,
  // or bytes of the record that do not check out where its length says it ends.
  Bytes zeros(kWhole.begin(), kWhole.begin() + kLastAt);
  zeros.resize(kWhole.size());
  Bytes garbled = kWhole;
  garbled.back() ^= 0x20;
  for (const Bytes& journal : {zeros, garbled}) {
    JournalScan scan = Scan(journal);
    EXPECT_EQ(scan.state, JournalState::Readable);
    EXPECT_EQ(scan.records, 2u);
    EXPECT_TRUE(scan.cutShort);
  }
}

// Bytes that do not check out with whole records after them are damage, wherever it is in
// the record: its length, its checksum or its payload.
TEST(JournalFormat, AFlippedByteBeforeTheLastRecordIsDamage) {
  for (size_t at = kMiddleAt; at < kLastAt; ++at) {
    for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80)}) {
      SCOPED_TRACE(testing::Message() << "byte " << at - kMiddleAt << " ^ " << int(flip));
      Bytes journal = kWhole;
      journal[at] ^= flip;
      JournalScan scan = Scan(journal);
      EXPECT_EQ(scan.state, JournalState::Damaged);
      EXPECT_EQ(scan.damageAt, kMiddleAt);
    }
  }
}

std::string Text(const std::string& text) { return text + '\0'; }
const std::string kWasThere("\1\0\0\0", 4), kWasAbsent("\0\0\0\0", 4);

// Records whose bytes could be as written (the checksum holds) but that Setup never writes:
// a change, its fields, and bytes after them that are no whole field. Above all a key other
// than those a run writes, which a planted journal would use to rewrite any part of the
// registry.
const struct {
  const char* title;
  uint8_t change;
  std::vector<std::string> fields;
  std::string tail;
} kNeverWritten[] = {
    {"an unknown change", 99, {}, ""},
    {"an empty path", uint8_t(Change::Written), {""}, ""},
    {"a path without its terminator", uint8_t(Change::Written), {"C:\\"}, ""},
    {"a field too many", uint8_t(Change::Written), {Text("C:\\a"), Text("C:\\b")}, ""},
    {"the Run key", uint8_t(Change::Key),
     {Text(kCurrentVersionKey + "\\Run"), Text("Tavlo"), kWasAbsent}, ""},
    {"another program's App Paths", uint8_t(Change::Key),
     {Text(kAppPaths), Text("Notepad.exe"), kWasThere}, ""},
    {"App Paths itself, as there before", uint8_t(Change::Key),
     {Text(kCurrentVersionKey), Text("App Paths"), kWasThere}, ""},
    {"the Uninstall key, absent but with values", uint8_t(Change::Key),
     {Text(kCurrentVersionKey), Text("Uninstall"), kWasAbsent, Utf16(u"Path"), kWasThere, "C:"},
     ""},
    {"a key one level too high", uint8_t(Change::Key),
     {Text("Software\\Microsoft\\Windows"), Text("CurrentVersion"), kWasAbsent}, ""},
    // The last value's data says it holds more than the payload does.
    {"a value cut short", uint8_t(Change::Key),
     {Text(kAppPaths), Text("Tavlo.exe"), kWasThere, Utf16(u"Path"), kWasThere},
     std::string("\x09\0\0\0C:", 6)},
};

// A record Setup never writes is no cut: damage, even last.
TEST(JournalFormat, ARecordSetupNeverWritesIsDamage) {
  for (const auto& c : kNeverWritten) {
    SCOPED_TRACE(c.title);
    Bytes payload = {c.change};
    for (const std::string& field : c.fields) {
      for (int i = 0; i < 4; ++i) payload.push_back(uint8_t(field.size() >> (8 * i)));
      payload.insert(payload.end(), field.begin(), field.end());
    }
    payload.insert(payload.end(), c.tail.begin(), c.tail.end());
    const Bytes record = RawRecord(payload);
    for (const Bytes& journal : {Join({Header(), record}), Join({Header(), record, kLast})}) {
      JournalScan scan = Scan(journal);
      EXPECT_EQ(scan.state, JournalState::Damaged);
      EXPECT_EQ(scan.damageAt, JournalHeaderSize);
    }
  }
}

// The writer and the scan read one format: a record the scan would call damage, the writer
// refuses to finish, so that a run never makes the change such a record would announce.
TEST(JournalFormat, AWriterRefusesWhatTheScanWouldCallDamage) {
  for (const auto& c : kNeverWritten) {
    if (!c.tail.empty()) continue;  // bytes no field of a writer's can hold
    SCOPED_TRACE(c.title);
    RecordWriter writer{Change(c.change)};
    for (const std::string& field : c.fields) writer.AddBytes(field.data(), uint32_t(field.size()));
    EXPECT_EQ(writer.Finish(), nullptr);
    EXPECT_FALSE(writer.ok());
  }
}

TEST(JournalFormat, AnEmptyJournalAndAForeignFileAreNoJournalToCarryOut) {
  // Nothing yet, or the header cut while it was written: no change had begun.
  for (size_t size = 0; size < JournalHeaderSize; ++size) {
    SCOPED_TRACE(size);
    EXPECT_EQ(Scan(Bytes(kWhole.begin(), kWhole.begin() + size)).state, JournalState::Empty);
  }
  JournalScan headerOnly = Scan(Header());
  EXPECT_EQ(headerOnly.state, JournalState::Readable);
  EXPECT_EQ(headerOnly.records, 0u);

  // Format 1 had no run's id: such a journal cannot be told to be the last run's.
  Bytes otherFormat = kWhole;
  otherFormat[12] = 1;
  const std::string xml = "<?xml version=\"1.0\"?>\r\n<UNINSTALL>\r\n</UNINSTALL>\r\n";
  const std::string program = std::string("MZ\x90\0\3\0\0\0\4\0\0\0\xFF\xFF\0\0\xB8\0", 18);
  for (const Bytes& foreign : {otherFormat, Bytes(xml.begin(), xml.end()),
                               Bytes(program.begin(), program.end()), Bytes{'T', 'a', 'x'}}) {
    EXPECT_EQ(Scan(foreign).state, JournalState::Foreign);
  }
}

TEST(JournalFormat, AWriterRefusesATextThatCouldNotBeReadBack) {
  RecordWriter empty(Change::Written);
  empty.AddText("");
  EXPECT_FALSE(empty.ok());
  EXPECT_EQ(empty.Finish(), nullptr);
  RecordWriter none(Change::Written);
  none.AddText(nullptr);
  EXPECT_FALSE(none.ok());
  RecordWriter tooLong(Change::Written);
  tooLong.AddText(std::string(MaxTextSize, 'x').c_str());
  EXPECT_FALSE(tooLong.ok());
  RecordWriter longest(Change::Written);
  longest.AddText(std::string(MaxTextSize - 1, 'x').c_str());
  EXPECT_TRUE(longest.ok());
  Bytes journal = Join({Header(), Finished(longest)});
  EXPECT_EQ(Scan(journal).records, 1u);
}

TEST(JournalFormat, TheChecksumIsCrc32) {
  const char* check = "123456789";
  EXPECT_EQ(Checksum(reinterpret_cast<const uint8_t*>(check), strlen(check)), 0xCBF43926u);
  EXPECT_EQ(Checksum(nullptr, 0), 0u);
}
