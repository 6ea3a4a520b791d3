// The plain-text log of a run (/LOG=path), shared by both programs. Every line goes to the
// file as it is written, with no buffer of the program's own in between, so that a run that
// is killed leaves every line it wrote before. Without an open log every call does nothing.
#pragma once

#include <windows.h>

// Creates the log at path, replacing a file of that name, or with append adds to the end of
// the file there (a later process of the same run, which opens it anew). The path is a
// user's word, and the process may have administrator rights: the file is opened itself,
// never a link in its place, and used only when it has no other name (a hard link) and its
// final path, every link on the way resolved, is the one named; it is cut only then. A file
// this call made for nothing is deleted again. Every line is added at the file's end. False
// when it cannot be opened or is not so (GetLastError tells: ErrorStoppedAtLink for a link);
// then no log is open.
bool OpenRunLog(const char* path, bool append = false);

// Closes the log, so that another process of the run can open it.
void CloseRunLog();

// Whether a log is open.
bool RunLogOpen();

// Writes one line, formatted like FormatText; a line too long for 2 KB is cut.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The first lines of a run: the program and its version, its command line as given, and the
// version of Windows it runs on.
void LogStart(const char* program, const char* commandLine);

// A failure and the Windows error behind it (0: none): "Error: text (Windows error 32: The
// process cannot access the file ...)".
void LogFailure(const char* text, DWORD error);

// The last line of a run: its exit code and what it means.
void LogExit(int code, const char* meaning);
