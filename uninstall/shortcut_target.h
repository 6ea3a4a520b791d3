// What a shortcut starts, read through the shell's link object: the uninstaller removes a
// shortcut from the Programs or desktop folder only when it starts something of the
// installation, as it deletes a registry key only while the key points into it.
#pragma once

#include <cstddef>

// The target path that the shortcut file at link holds, as it holds it, into out[size].
// False when the file cannot be read as a shortcut or holds no path. COM must be initialised
// on the thread.
bool ShortcutTarget(const char* link, char* out, size_t size);
