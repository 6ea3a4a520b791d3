// Under Wine the build tree's Linux paths are reached through drive Z:, which maps the
// Linux root.
#pragma once

#include <string>

std::string HostPath(const std::string& linuxPath);

// The Linux path of a Windows path of the prefix (C:\x is $WINEPREFIX/drive_c/x), for a
// program of the Linux side; empty when not under Wine.
std::string LinuxPath(const std::string& windowsPath);

// The stand-in file that a catalogue row ("Cardsets\Dutch.png") was packed from.
std::string StandinPath(const char* catalogueName);
