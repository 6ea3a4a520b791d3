// Under Wine the build tree's Linux paths are reached through drive Z:, which maps the
// Linux root.
#pragma once

#include <string>

std::string HostPath(const std::string& linuxPath);

// The stand-in file that a catalogue row ("Cardsets\Dutch.png") was packed from.
std::string StandinPath(const char* catalogueName);
