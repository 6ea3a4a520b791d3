// What an elevated Setup starts at its end, started as the signed-in user all the same: the
// game and the readme lie in a folder the user may be able to change, and must never run
// with the administrator rights of a Setup that was started with them (Run as
// administrator, a deployment tool). The desktop's shell, Explorer, runs as the user without
// them; Windows' own installers ask it to start a program "as the original user", through
// the shell's Application object of the desktop's view, and so does this.
#pragma once

#include <windows.h>

// Opens path (a program or a document) with its default verb, in directory, through the
// desktop's shell. False when there is no desktop shell to ask (a system without Explorer's
// desktop; Wine 8 has none) or it refused; result then holds the reason.
bool OpenThroughUsersShell(const char* path, const char* directory, HRESULT& result);
