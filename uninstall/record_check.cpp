#include "uninstall/record_check.h"

#include <cstring>

#include "common/product.h"
#include "common/text.h"
#include "uninstall_log/record.h"
#include "xml/readxml.h"
#include "xml/rxml.h"

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Setup writes the root's closing tag last: a record cut short lacks it.
bool EndsWithRootClosingTag(const char* bytes, size_t length) {
  while (length > 0 && IsBlank(bytes[length - 1])) --length;
  char closing[Rxml::NameSize + 4];
  FormatText(closing, sizeof closing, "</%s>", RecordRootName);
  size_t closingLength = strlen(closing);
  if (length < closingLength) return false;
  char tail[sizeof closing];
  CopyTextPrefix(tail, bytes + length - closingLength, closingLength);
  return EqualsNoCase(tail, closing);
}

bool NamesTheProduct(Rxml& root) {
  for (Rxml* name = root.FindFirst(TagAppName); name != nullptr; name = root.FindNext())
    if (name->GetText() != nullptr && EqualsNoCase(name->GetText(), ProductName)) return true;
  return false;
}

}  // namespace

bool ReadRecord(const char* bytes, size_t length, Rxml& root) {
  if (length == 0 || length > MaxRecordSize || memchr(bytes, '\0', length) != nullptr ||
      !EndsWithRootClosingTag(bytes, length))
    return false;
  Readxml reader(bytes, length);
  reader.Parse(&root, false);
  return NamesTheProduct(root);
}
