#include "uninstall/messages.h"

#include <cstring>

#include "common/text.h"

void Leftovers::Add(const char* item, bool isPath, bool ofTheRecord) {
  ofTheRecord_ = ofTheRecord_ || ofTheRecord;
  for (int i = 0; i < shown(); ++i)
    if (EqualsNoCase(items_[i], item)) return;
  if (count_ < ShownItems) {
    CopyText(items_[count_], item);
    isPath_[count_] = isPath;
  }
  ++count_;
}

int Leftovers::Folders(char (&folders)[ShownItems][ItemSize]) const {
  int found = 0;
  for (int i = 0; i < shown(); ++i) {
    if (!isPath_[i]) continue;
    char parent[ItemSize];
    CopyText(parent, items_[i]);
    CutAtLastBackslash(parent);
    bool known = false;
    for (int f = 0; f < found && !known; ++f) known = EqualsNoCase(folders[f], parent);
    if (!known) CopyText(folders[found++], parent);
  }
  return found;
}

void Leftovers::FinalMessage(char* out, size_t size, const char* keptIn) const {
  if (size == 0) return;
  out[0] = '\0';
  if (count_ == 0) {
    CopyText(out, size, RemovedText);
    return;
  }
  AppendText(out, size,
             "Tavlo was removed from your computer, except for these items, which Setup did "
             "not install or which could not be removed:\n");
  for (int i = 0; i < shown(); ++i) AppendText(out, size, "\n%s", items_[i]);
  if (count_ > shown()) AppendText(out, size, "\n... and %d more", count_ - shown());

  char folders[ShownItems][ItemSize];
  int found = Folders(folders);
  if (found == 1) AppendText(out, size, "\n\nThe folder %s still holds them.", folders[0]);
  if (found > 1) AppendText(out, size, "\n\nThese folders still hold them:");
  for (int f = 0; found > 1 && f < found; ++f) AppendText(out, size, "\n%s", folders[f]);
  if (keptIn != nullptr) AppendText(out, size, KeptText, keptIn);
}
