// The payload: each catalogue row's file as one zlib stream among the program's own
// resources, read by the install's extraction and by the licence page.
#pragma once

#include "setup/catalogue.h"

// The row's zlib stream in the program's own resources ("QFILE", the row's id), or null.
const unsigned char* FindPayload(const FileEntry& row);
