#include "tests/support/journal_dump.h"

#include <cstdio>

#include "recovery/journal_format.h"

namespace {

const char* ChangeName(Change change) {
  switch (change) {
    case Change::Written: return "Written";
    case Change::KeptAside: return "KeptAside";
    case Change::Moved: return "Moved";
    case Change::CreatedFolder: return "CreatedFolder";
    case Change::RemoveOnCommit: return "RemoveOnCommit";
    case Change::Key: return "Key";
    case Change::Committed: return "Committed";
  }
  return "?";
}

const char* StateName(JournalState state) {
  switch (state) {
    case JournalState::Empty: return "empty";
    case JournalState::Readable: return "readable";
    case JournalState::Damaged: return "damaged";
    case JournalState::Foreign: return "foreign";
  }
  return "?";
}

// Bytes as hex, sixteen to a line, each line with its offset.
std::string Hex(const uint8_t* bytes, size_t size, size_t offset) {
  std::string text;
  char piece[16];
  for (size_t i = 0; i < size; ++i) {
    if (i % 16 == 0) {
      snprintf(piece, sizeof piece, "\n  %06zx:", offset + i);
      text += piece;
    }
    snprintf(piece, sizeof piece, " %02x", bytes[i]);
    text += piece;
  }
  return text;
}

// The records of the journal up to end, one line each.
std::string Records(const uint8_t* bytes, size_t end) {
  std::string text;
  JournalRecord record;
  char line[64];
  for (size_t at = JournalHeaderSize; ReadRecord(bytes, end, at, record); at = record.next) {
    snprintf(line, sizeof line, "\n  @%zu %s", record.offset, ChangeName(record.change));
    text += line;
    if (record.path != nullptr) text += std::string(" ") + record.path;
    if (record.other != nullptr) text += std::string(" | ") + record.other;
    if (record.change == Change::Key) text += record.existed ? " (was there)" : " (was absent)";
  }
  return text;
}

}  // namespace

std::string DescribeJournal(const std::string& data) {
  if (data.empty()) return "(no file)";
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  const JournalScan scan = ScanJournal(bytes, data.size());
  char line[160];
  snprintf(line, sizeof line, "journal of %zu bytes, %s", data.size(), StateName(scan.state));
  std::string text = line;
  if (scan.state == JournalState::Readable) {
    snprintf(line, sizeof line, ", %zu whole records to %zu%s%s", scan.records, scan.end,
             scan.cutShort ? ", a last one cut" : "", scan.committed ? ", committed" : "");
    return text + line + Records(bytes, scan.end);
  }
  if (scan.state != JournalState::Damaged) return text + Hex(bytes, data.size() < 64 ? data.size() : 64, 0);
  // The whole records before the damage, then the bytes of the record the scan stopped at.
  size_t show = data.size() - scan.damageAt;
  if (show > 512) show = 512;
  snprintf(line, sizeof line, " at %zu; the records before it:", scan.damageAt);
  return text + line + Records(bytes, scan.damageAt) + "\n the bytes there:" +
         Hex(bytes + scan.damageAt, show, scan.damageAt);
}
