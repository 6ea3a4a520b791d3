// Merging Uninstall.dat: a run's entries into the record an earlier installation left, each
// entry once. An earlier record may hold tens of thousands of entries (merged over many
// installations, or edited): each entry is found through an index, never by walking the
// whole record for it, so that a merge takes time in proportion to the entries.
#pragma once

#include <cstddef>
#include <memory>

class Rxml;

// The children of an element by name and text, compared as Rxml::HasChild compares them
// (ASCII letters in any case; no text equals only no text). The element must gain children
// only through the index while it lives, and lose none.
class EntryIndex {
 public:
  // Indexes what root holds now; a null root holds nothing and takes nothing.
  explicit EntryIndex(Rxml* root);
  ~EntryIndex();
  EntryIndex(const EntryIndex&) = delete;
  EntryIndex& operator=(const EntryIndex&) = delete;

  // Forgets everything and indexes what root holds now (after its children were taken).
  void Reindex();

  // Whether root holds a child named name with a text equal to text.
  bool Has(const char* name, const char* text) const;

  // Rxml::AddUnique: appends a child name with the text text unless one is held. True when
  // a child was appended.
  bool AddUnique(const char* name, const char* text);

  // Appends child, whole, unless root holds one of its name and text. True when it was
  // appended (root owns it then); otherwise child is left with the caller.
  bool AddUniqueChild(std::unique_ptr<Rxml>& child);

 private:
  void Insert(Rxml* child);
  bool Grow();
  size_t Slot(const char* name, const char* text) const;

  Rxml* root_;
  std::unique_ptr<Rxml*[]> slots_;  // open addressing; null is a free slot
  size_t capacity_ = 0;             // a power of two, or 0
  size_t count_ = 0;
  // Memory ran out for the table: every look-up walks the children, as HasChild does.
  bool walk_ = false;
};

// Appends to into every entry of from under a record tag (record/record.h) that into does
// not hold yet, grouped by tag in the order of RecordTags, each named by its tag; then moves
// from's elements of other names that into lacks, whole, after them. from loses every
// child.
void MergeRecord(Rxml& into, Rxml& from);
