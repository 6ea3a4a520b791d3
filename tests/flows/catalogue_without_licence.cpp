// The product's catalogue with neither a licence row nor a readme row, for a build of the
// wizard without the licence page and without the readme option.
#include "setup/catalogue.h"

#define FlagLicense 0
#define FlagReadme 0
const FileEntry FileTable[] = {
#include "file_table.inc"
};
const int FileTableCount = sizeof(FileTable) / sizeof(FileTable[0]);
