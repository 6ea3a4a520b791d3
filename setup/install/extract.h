// Turns catalogue rows into files: each row's payload resource is inflated in pieces of
// 1024 bytes into the destination, recording the file and its folders in the log and
// advancing the progress window by every byte written.
#pragma once

#include <windows.h>

#include "setup/catalogue.h"

// Writes the row's file into directory\name. True when the stream was written to its end,
// or when a cancel stopped it (the caller sees setupState.cancelRequested); false after an
// error, whose box has been shown with owner as its parent.
bool ExtractFile(HWND owner, const char* directory, int row);

// ExtractFile for a row given whole rather than by its catalogue index.
bool ExtractEntry(HWND owner, const char* directory, const FileEntry& entry);

// ExtractFile into setupState.destinationDir.
bool InstallFile(HWND owner, int row);

// Creates the folder holding path (the text before its last backslash) with any missing
// ancestors, recording under tag (outermost first) and in the journal each folder it
// creates, and no folder that was there already. path is cut and mended while it works,
// unchanged on return.
void CreateParentFolders(const char* tag, char* path);
