// Whole-file helpers for the build tools (native only).
#pragma once

#include <string>
#include <vector>

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out);
bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& data);
bool WriteWholeText(const std::string& path, const std::string& text);
// Creates path and its missing parents.
bool MakeDirectories(const std::string& path);
// A catalogue name ("Cardsets\Dutch.png") as a path below a native folder.
std::string PortablePath(const char* catalogueName);
