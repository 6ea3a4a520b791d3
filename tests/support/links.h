// Links in the Wine prefix, for tests of what is refused rather than followed.
#pragma once

#include <string>

// A Unix symbolic link at link (a Windows path of the prefix) to unixTarget (relative to the
// link's folder, or absolute), made by the system's ln through drive Z:. Wine shows a link to
// a folder as a reparse point, as Windows shows a junction. False when it could not be made
// (not under Wine) or does not show as a link.
bool MakeLink(const std::string& link, const std::string& unixTarget);

// Removes such a link, which Wine can neither delete nor, once its target is gone, even see.
// Returns once the shell that removes it has run.
void RemoveLink(const std::string& link);
