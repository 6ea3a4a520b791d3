// common: what both programs use: these text helpers, the product's constants, owner types
// of Win32 resources, system DLL loading, the message pump, the command line's arguments,
// the exit codes and the run's log.
//
// Bounded text helpers. The program keeps its texts in fixed-size single-byte (code page
// 1252) buffers; every write into such a buffer goes through these functions, never through
// sprintf, strcpy or strcat.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Formats like snprintf into out[size]. The result is always zero-terminated (when size > 0).
// Returns false when the text did not fit; out then holds as much as fitted.
bool FormatText(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// FormatText with the arguments as a va_list.
bool FormatTextV(char* out, size_t size, const char* format, va_list args);

// Formats like FormatText onto the end of the text already in out[size] (which must be
// zero-terminated). Returns false when the addition did not fit; out then holds as much of
// it as fitted.
bool AppendText(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Copies src into out[size], cutting it when it is longer. Always zero-terminates (when
// size > 0). Returns false when src was cut.
bool CopyText(char* out, size_t size, const char* src);

// Copies at most maxChars characters of src and terminates; out must hold maxChars + 1.
void CopyTextPrefix(char* out, const char* src, size_t maxChars);

// The ASCII letters folded to upper case; every other byte (128 to 255 included) unchanged.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Equality without regard to the case of the ASCII letters; all other bytes must match.
bool EqualsNoCase(const char* a, const char* b);

// True when text begins with prefix, compared like EqualsNoCase.
bool StartsWithNoCase(const char* text, const char* prefix);

// Cuts text at its last backslash (the backslash becomes the terminator). Returns false and
// leaves text whole when it holds no backslash.
bool CutAtLastBackslash(char* text);

// The decimal number digits[length], at least 1 and at most max, into number: plain digits,
// no sign, no blanks. False for anything else, and number is then unchanged. Of the
// pointer's size: a handle's value fits, and a 32-bit program needs no 64-bit division.
bool ReadPositiveNumber(const char* digits, size_t length, uintptr_t max, uintptr_t& number);

template <size_t N>
inline bool CopyText(char (&out)[N], const char* src) { return CopyText(out, N, src); }
