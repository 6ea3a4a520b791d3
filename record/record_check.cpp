#include "record/record_check.h"

#include "common/product.h"
#include "common/text.h"
#include "record/record.h"
#include "xml/readxml.h"
#include "xml/rxml.h"

bool NamesTheProduct(Rxml& root) {
  for (Rxml* name = root.FindFirst(TagAppName); name != nullptr; name = root.FindNext())
    if (name->GetText() != nullptr && EqualsNoCase(name->GetText(), ProductName)) return true;
  return false;
}

bool ReadRecord(const char* bytes, size_t length, Rxml& root) {
  if (length == 0 || length > MaxRecordSize) return false;
  Readxml reader(bytes, length);
  reader.Parse(&root, false);
  // Setup writes the record whole, as its reader reads it back: a record cut short, or
  // holding a zero byte or anything else the reader leaves out, is not Setup's record.
  return reader.TakenWhole(root) && NamesTheProduct(root);
}
