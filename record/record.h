// record: Uninstall.dat as both programs know it: its tags here, the check of a whole
// record (record_check.h), and reading and replacing it on disk (record_file.h).
//
// The uninstall record, Uninstall.dat: what Setup writes into the installation directory and
// Uninstall.exe reads back. An XML document (see xml/readxml.h) whose root UNINSTALL holds one
// flat element per entry: the tag names what the entry is, the text is its path or name.
// Tags, names and texts are compared without regard to the case of the ASCII letters.
#pragma once

constexpr const char* RecordFileName = "Uninstall.dat";
constexpr const char* RecordRootName = "UNINSTALL";

// Entry tags, in the order Setup groups them when it writes the record.
constexpr const char* TagAppName = "APPNAME";      // the product name
constexpr const char* TagFile = "FILE";            // full path of a file a run wrote
constexpr const char* TagFolder = "FOLDER";        // full path of a directory
constexpr const char* TagAppKey = "APPKEY";        // a sub-key under App Paths
constexpr const char* TagUninstKey = "UNINSTKEY";  // a sub-key under Uninstall
constexpr const char* TagClassKey = "CLASSKEY";    // never written by Setup; kept when found

constexpr const char* RecordTags[] = {TagAppName,  TagFile,      TagFolder,
                                      TagAppKey,   TagUninstKey, TagClassKey};
