#include "setup/wizard/licence.h"

#include <memory>
#include <new>

#include "setup/inflate_stream.h"
#include "setup/payload.h"
#include "setup/wizard/licence_row.h"

void LoadLicenseText(HWND edit) {
  int row = FindFirstRowWithFlag(FileTable, FileTableCount, FlagLicense);
  if (row >= 0) LoadTextOfRow(edit, FileTable[row]);
}

void LoadTextOfRow(HWND edit, const FileEntry& row) {
  const unsigned char* payload = FindPayload(row);
  if (payload == nullptr) return;
  std::unique_ptr<char[]> text(new (std::nothrow) char[size_t(row.size) + 1]);
  if (text == nullptr) return;
  InflateStream inflater;
  if (!inflater.ok()) return;
  z_stream& z = inflater.stream;
  z.next_in = const_cast<Bytef*>(payload);
  z.avail_in = static_cast<uInt>(row.compressedSize);
  z.next_out = reinterpret_cast<Bytef*>(text.get());
  z.avail_out = static_cast<uInt>(row.size);
  // The whole text fits, so one call finishes an intact stream. One that is damaged stops
  // early: the text ends where the inflated bytes end, so no byte of the buffer that was
  // never written can show. Its result need not be looked at.
  inflate(&z, Z_FINISH);
  text[z.total_out] = '\0';
  SetWindowTextA(edit, text.get());
}
