// The payload catalogue (one row per file the install creates, extracts, links or records)
// and the table of what older versions left behind. Every loop visits the rows in table
// order; "the" row with a flag is always the first one that has it.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint32_t {
  FlagInstall = 0x01,      // extracted in the first install phase
  FlagLicense = 0x02,      // the first such row is the wizard's licence text
  FlagRecordOnly = 0x04,   // no payload: only recorded in the uninstall log
  FlagShortcut = 0x08,     // gets a program-group shortcut titled shortcutTitle
  FlagUninstaller = 0x10,  // extracted with its Uninstall registry entry
  FlagReadme = 0x20,       // the first such row is offered as the readme
};

// Rows with either flag carry a compressed payload resource.
constexpr uint32_t FlagsWithPayload = FlagInstall | FlagUninstaller;

struct FileEntry {
  const char* name;           // relative to the destination: "Tavlo.exe", "Cardsets\Dutch.png"
  uint32_t resourceId;        // "QFILE" resource id (low 16 bits); 0 without payload
  int32_t compressedSize;     // length of the zlib stream, equal to the resource's size
  int32_t size;               // length of the file once inflated
  uint32_t flags;
  const char* shortcutTitle;  // present exactly on rows with FlagShortcut
};

// What an older version left: only name and flags are set; flags holds one action code,
// compared as a whole value.
using LegacyEntry = FileEntry;

enum : uint32_t {
  LegacyDeleteFile = 0x04,
  LegacySharedUninstaller = 0x10,
  LegacyFolder = 0x1000,
  LegacyLanguageFile = 0x2000,
};

extern const FileEntry FileTable[];
extern const int FileTableCount;
extern const LegacyEntry LegacyTable[];
extern const int LegacyTableCount;

// Bytes to reserve on the destination volume: every row with a payload, its size times 1.2,
// truncated per row before summing.
int32_t SumInstallEstimate(const FileEntry* rows, int count);

// Index of the first row whose flags contain flag, or -1.
int FindFirstRowWithFlag(const FileEntry* rows, int count, uint32_t flag);

// The longest path the system takes for a file or folder: MAX_PATH less its terminator.
constexpr size_t LongestSystemPath = 259;

// Names Setup makes beside the catalogue's files. A file a run replaces or deletes is kept
// aside in its own folder under a temporary name of the system ("Tav" and four hex digits,
// ".tmp"), and so is the new Uninstall.dat before it takes its place; an earlier
// Uninstall.dat that is not taken over is kept in the destination as KeptRecordFormat with a
// number from 1 to KeptRecordNames.
constexpr const char* KeptAsideLongestName = "TavFFFF.tmp";
constexpr const char* KeptRecordFormat = "Uninstall (earlier %d).dat";
constexpr int KeptRecordNames = 99;

// The longest path an installation of these rows puts below its destination, relative to
// it: a row's own name, the name a file kept aside takes in the row's folder, or the
// earlier record's kept name.
size_t LongestRelativePath(const FileEntry* rows, int count);

// The longest destination that holds the installation of FileTable: with a backslash and
// the longest relative path after it, within LongestSystemPath.
size_t LongestDestination();
