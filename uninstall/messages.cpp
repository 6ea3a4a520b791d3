#include "uninstall/messages.h"

#include <cstdarg>
#include <cstring>

#include "common/text.h"

namespace {

// Appends to a bounded text; what does not fit is cut, and the text stays terminated.
class TextWriter {
 public:
  TextWriter(char* out, size_t size) : out_(out), size_(size) {
    if (size > 0) out[0] = '\0';
  }
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (size_ == 0) return;
    size_t used = strlen(out_);
    va_list args;
    va_start(args, format);
    FormatTextV(out_ + used, size_ - used, format, args);
    va_end(args);
  }

 private:
  char* out_;
  size_t size_;
};

}  // namespace

void Leftovers::Add(const char* item, bool isPath) {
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
  TextWriter text(out, size);
  if (count_ == 0) {
    text.Add("%s", RemovedText);
    return;
  }
  text.Add("Tavlo was removed from your computer, except for these items, which Setup did not "
           "install or which could not be removed:\n");
  for (int i = 0; i < shown(); ++i) text.Add("\n%s", items_[i]);
  if (count_ > shown()) text.Add("\n... and %d more", count_ - shown());

  char folders[ShownItems][ItemSize];
  int found = Folders(folders);
  if (found == 1) text.Add("\n\nThe folder %s still holds them.", folders[0]);
  if (found > 1) text.Add("\n\nThese folders still hold them:");
  for (int f = 0; found > 1 && f < found; ++f) text.Add("\n%s", folders[f]);
  if (keptIn != nullptr) text.Add(KeptText, keptIn);
}
