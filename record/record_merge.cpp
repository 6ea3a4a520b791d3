#include "record/record_merge.h"

#include <cstdint>
#include <new>
#include <utility>

#include "common/text.h"
#include "record/record.h"
#include "xml/rxml.h"

namespace {

constexpr size_t kFirstCapacity = 64;

// FNV-1a over the name and the text as they compare: ASCII letters folded, and no text
// apart from an empty one.
size_t Hash(const char* name, const char* text) {
  uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](char c) { hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull; };
  for (const char* c = name; *c != '\0'; ++c) add(AsciiUpper(*c));
  add('\0');
  add(text == nullptr ? '\1' : '\2');
  if (text != nullptr)
    for (const char* c = text; *c != '\0'; ++c) add(AsciiUpper(*c));
  return static_cast<size_t>(hash ^ (hash >> 32));
}

bool Same(const Rxml& child, const char* name, const char* text) {
  const char* own = child.GetText();
  bool equalText = (own == nullptr || text == nullptr) ? own == text : EqualsNoCase(own, text);
  return equalText && EqualsNoCase(child.name, name);
}

bool IsRecordTag(const char* name) {
  for (const char* tag : RecordTags)
    if (EqualsNoCase(name, tag)) return true;
  return false;
}

}  // namespace

EntryIndex::EntryIndex(Rxml* root) : root_(root) { Reindex(); }

EntryIndex::~EntryIndex() = default;

void EntryIndex::Reindex() {
  slots_.reset();
  capacity_ = 0;
  count_ = 0;
  walk_ = false;
  if (root_ == nullptr) return;
  for (Rxml* child = root_->children.First(); child; child = List<Rxml>::Next(child))
    Insert(child);
}

bool EntryIndex::Has(const char* name, const char* text) const {
  if (root_ == nullptr) return false;
  if (walk_) return root_->HasChild(name, text);
  return count_ != 0 && slots_[Slot(name, text)] != nullptr;
}

bool EntryIndex::AddUnique(const char* name, const char* text) {
  if (root_ == nullptr || Has(name, text)) return false;
  Rxml* added = root_->AddChild(NewRxml(name));
  if (added == nullptr) return false;
  added->SetText(text);
  Insert(added);
  return true;
}

bool EntryIndex::AddUniqueChild(std::unique_ptr<Rxml>& child) {
  if (root_ == nullptr || child == nullptr || Has(child->name, child->GetText())) return false;
  Insert(root_->AddChild(std::move(child)));
  return true;
}

// The slot that holds an equal child, or else the free slot where one goes.
size_t EntryIndex::Slot(const char* name, const char* text) const {
  const size_t mask = capacity_ - 1;
  size_t slot = Hash(name, text) & mask;
  while (slots_[slot] != nullptr && !Same(*slots_[slot], name, text)) slot = (slot + 1) & mask;
  return slot;
}

void EntryIndex::Insert(Rxml* child) {
  if (walk_) return;
  // At most half full, so that a search meets a free slot soon.
  if ((count_ + 1) * 2 > capacity_ && !Grow()) {
    slots_.reset();
    capacity_ = 0;
    count_ = 0;
    walk_ = true;
    return;
  }
  Rxml*& slot = slots_[Slot(child->name, child->GetText())];
  if (slot != nullptr) return;  // an equal child, held already, keeps its slot
  slot = child;
  ++count_;
}

bool EntryIndex::Grow() {
  size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
  std::unique_ptr<Rxml*[]> slots(new (std::nothrow) Rxml*[capacity]());
  if (!slots) return false;
  std::swap(slots_, slots);
  std::swap(capacity_, capacity);
  for (size_t i = 0; i < capacity; ++i)
    if (slots[i] != nullptr) slots_[Slot(slots[i]->name, slots[i]->GetText())] = slots[i];
  return true;
}

void MergeRecord(Rxml& into, Rxml& from) {
  EntryIndex index(&into);
  for (const char* tag : RecordTags)
    for (Rxml* entry = from.FindFirst(tag); entry; entry = from.FindNext())
      index.AddUnique(tag, entry->GetText());
  // Elements of other names than the record's tags come along whole and once: when the
  // upgrade clean-up has put the earlier file aside, they would otherwise be lost with it.
  while (Rxml* element = from.children.PopFirst()) {
    std::unique_ptr<Rxml> owned(element);
    if (!IsRecordTag(element->name)) index.AddUniqueChild(owned);
  }
}
