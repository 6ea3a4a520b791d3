// Works Uninstall.exe like a user: its question, its closing message, and the temporary
// copy of itself that does the removal.
#pragma once

#include <windows.h>

#include <string>

namespace uninstall {

constexpr const char* Caption = "Tavlo Uninstall";
constexpr const char* Question =
    "Are you sure you want to completely remove Tavlo and all of its components?";

// Answers the question of the uninstaller's first process with Yes; false when it did not
// show.
bool ConfirmRemoval(DWORD processId);

// Starts the uninstaller as the shell does (the program, in workdir, without arguments),
// answers its question with Yes and returns the closing message (CloseMessage).
std::string RemoveLikeAUser(const std::string& program, const std::string& workdir);

// The closing message of any process (the copy's): its text, once OK has closed it and its
// process has ended; "(no message)" when none showed.
std::string CloseMessage();

// Runs a command line as the system does with an Uninstall entry's command (a program in
// quotes, then its arguments); its exit code, or -1 when it did not end within a minute.
int RunCommand(const std::string& commandLine);

}  // namespace uninstall
