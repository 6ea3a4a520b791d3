// Version 2.1 of the game as it was left on a machine: its files in its directory, its own
// uninstall record, the maker's old shared uninstaller, and its App Paths entry.
#pragma once

#include <string>

// The two language files the upgrade keeps under a new name (code page 1252).
constexpr const char* French21 = "Fran\xE7" "ais.qlf";
constexpr const char* Brazilian21 = "Brazilian Portuguese.qlf";

// Lays version 2.1 out in directory. game: the host path of an executable to install as its
// Tavlo.exe (one carrying version 2.1), or empty for a stand-in text. registered: its App
// Paths entry names it, so that Setup finds it.
void LayOutVersion21(const std::string& directory, const std::string& game, bool registered);

// Puts executable (a host path) in directory as its Tavlo.exe and records it in App Paths, as
// an earlier installation would have.
void RegisterEarlierGame(const std::string& directory, const std::string& executable);

// Removes the maker's common folder with the shared uninstaller.
void RemoveSharedUninstaller();
