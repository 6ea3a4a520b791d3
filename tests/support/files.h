// Files and folders of the Wine prefix, for tests that set up and inspect what an
// operation leaves on disk.
#pragma once

#include <string>
#include <vector>

bool WriteFileText(const std::string& path, const std::string& bytes);
// The whole file, byte for byte; empty when it cannot be read.
std::string ReadFileText(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and its missing parents.
void MakeDirectories(const std::string& path);
// The names of the files and folders in the folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);
// Removes the folder with everything in it; nothing when it does not exist.
void DeleteTree(const std::string& path);
