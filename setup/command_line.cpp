#include "setup/command_line.h"

#include <cstring>

#include "common/arguments.h"
#include "common/paths.h"
#include "common/text.h"

namespace {

void Refuse(SetupOptions& options, CommandLineFault fault, const char* argument) {
  if (options.fault != CommandLineFault::None) return;
  options.fault = fault;
  CopyText(options.faultArgument, argument);
}

// The value of a switch "/NAME=value" when argument is one, else null.
const char* ValueOf(const char* argument, const char* name) {
  size_t length = strlen(name);
  return StartsWithNoCase(argument, name) && argument[length] == '=' ? argument + length + 1
                                                                      : nullptr;
}

// Copies a switch's value; an empty one or one too long for its buffer is refused.
template <size_t N>
bool TakeValue(SetupOptions& options, const char* argument, const char* value, char (&out)[N],
               bool emptyAllowed) {
  if ((*value == '\0' && !emptyAllowed) || !CopyText(out, value)) {
    out[0] = '\0';
    Refuse(options, CommandLineFault::BadValue, argument);
    return false;
  }
  return true;
}

void TakeMode(SetupOptions& options, RunMode mode, const char* argument) {
  if (options.mode != RunMode::Wizard && options.mode != mode)
    Refuse(options, CommandLineFault::TwoModes, argument);
  else
    options.mode = mode;
}

void TakeScope(SetupOptions& options, ScopeSwitch scope, const char* argument) {
  if (options.scope != ScopeSwitch::None && options.scope != scope) {
    Refuse(options, CommandLineFault::TwoScopes, argument);
    options.scope = ScopeSwitch::Both;
  } else {
    options.scope = scope;
  }
}

void TakeArgument(SetupOptions& options, const char* argument) {
  const char* value;
  if (EqualsNoCase(argument, "/S")) {
    TakeMode(options, RunMode::Silent, argument);
  } else if (EqualsNoCase(argument, "/P")) {
    TakeMode(options, RunMode::Progress, argument);
  } else if (EqualsNoCase(argument, "/NODESKTOP")) {
    options.noDesktop = true;
  } else if (EqualsNoCase(argument, "/ALLUSERS")) {
    TakeScope(options, ScopeSwitch::AllUsers, argument);
  } else if (EqualsNoCase(argument, "/CURRENTUSER")) {
    TakeScope(options, ScopeSwitch::CurrentUser, argument);
  } else if (EqualsNoCase(argument, "/?")) {
    options.help = true;
  } else if ((value = ValueOf(argument, "/GROUP")) != nullptr) {
    options.hasGroup = TakeValue(options, argument, value, options.group, true);
  } else if ((value = ValueOf(argument, "/LOG")) != nullptr) {
    options.hasLog = TakeValue(options, argument, value, options.log, false);
  } else if ((value = ValueOf(argument, HandoverSwitch)) != nullptr) {
    // The first one counts: the first process puts its own before the rest of its line.
    Handover read;
    if (!ReadHandover(value, strlen(value), read))
      Refuse(options, CommandLineFault::BadValue, argument);
    else if (!options.hasHandover)
      options.handover = read, options.hasHandover = true;
  } else {
    Refuse(options, CommandLineFault::NotOurs, argument);
  }
}

// The rest of the line after "/D=" (the switch itself at rest - 3), less the blanks and
// backslashes at its end (C:\Games\ names the same folder as C:\Games).
void TakeDestination(SetupOptions& options, const char* rest) {
  char path[sizeof options.destination + 1];
  bool fits = CopyText(path, rest);
  size_t length = strlen(path);
  while (length > 0 && (path[length - 1] == ' ' || path[length - 1] == '\t')) --length;
  while (length > 3 && path[length - 1] == '\\') --length;
  path[length] = '\0';
  if (fits && IsUsableDestination(path)) {
    CopyText(options.destination, path);
    options.hasDestination = true;
  } else {
    Refuse(options, CommandLineFault::BadValue, rest - 3);
  }
}

// One folder name of a path: begin to end, without backslashes. A device name (NUL) would
// open the device, not make a folder.
bool IsUsableFolderName(const char* begin, const char* end) {
  if (begin == end || end[-1] == '.' || end[-1] == ' ') return false;  // "." and ".." too
  for (const char* c = begin; c != end; ++c)
    if (IsForbiddenInName(static_cast<unsigned char>(*c))) return false;
  return !IsDeviceName(begin, size_t(end - begin));
}

}  // namespace

SetupOptions ParseSetupCommandLine(const char* line) {
  SetupOptions options;
  for (const char* next = SkipBlanks(line); *next != '\0'; next = SkipBlanks(next)) {
    if (StartsWithNoCase(next, "/D=")) {
      TakeDestination(options, next + 3);
      break;
    }
    char argument[1024];
    bool fitted = true;
    next = ReadArgument(next, argument, sizeof argument, &fitted);
    if (fitted) TakeArgument(options, argument);
    else Refuse(options, CommandLineFault::BadValue, argument);
  }
  return options;
}

bool IsUsableDestination(const char* path) {
  char drive = AsciiUpper(path[0]);
  if (drive < 'A' || drive > 'Z' || path[1] != ':' || path[2] != '\\' ||
      strlen(path) >= sizeof SetupOptions::destination)
    return false;
  for (const char* begin = path + 3;;) {
    const char* end = strchr(begin, '\\');
    if (end == nullptr) end = begin + strlen(begin);
    if (!IsUsableFolderName(begin, end)) return false;
    if (*end == '\0') return true;
    begin = end + 1;
  }
}
