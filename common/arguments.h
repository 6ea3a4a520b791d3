// Arguments of a command line, split the way Windows programs split theirs (the rules of the
// C runtime's argv): blanks separate arguments; double quotes group blanks into one and are
// dropped; backslashes are literal, except before a double quote, where each pair gives one
// backslash and an odd one makes the quote literal. Pure: no <windows.h>.
#pragma once

#include <cstddef>

// The text from the first character that is not a blank (space or tab).
const char* SkipBlanks(const char* text);

// What follows the program's name on the command line the process was started with, as
// WinMain is given it: the name ends at the first control character or space outside double
// quotes, and every control character and space after it is passed over.
const char* SkipProgramName(const char* commandLine);

// Reads the argument that starts at text (after any blanks) into out[size], always
// terminated (when size > 0). Returns where the next argument's blanks begin. *fitted (when
// given) becomes false when the argument was longer than out and was cut.
const char* ReadArgument(const char* text, char* out, size_t size, bool* fitted = nullptr);
