#include "setup/wizard/group_name.h"

#include <cstring>

#include "common/paths.h"
#include "common/text.h"

namespace {

// A part of the name: the text between backslashes.
struct Part {
  const char* begin;
  size_t length;
  bool Is(const char* text) const {
    return std::strlen(text) == length && std::strncmp(begin, text, length) == 0;
  }
};

}  // namespace

GroupNameFault CheckGroupName(const char* name) {
  bool drive = AsciiUpper(name[0]) >= 'A' && AsciiUpper(name[0]) <= 'Z' && name[1] == ':';
  if (drive || name[0] == '\\') return GroupNameFault::OutsideProgramsFolder;
  GroupNameFault fault = GroupNameFault::None;
  for (const char* begin = name;; ++begin) {
    const char* end = std::strchr(begin, '\\');
    Part part = {begin, end != nullptr ? size_t(end - begin) : std::strlen(begin)};
    if (part.Is("..")) return GroupNameFault::OutsideProgramsFolder;
    for (size_t i = 0; i < part.length && fault == GroupNameFault::None; ++i)
      if (IsForbiddenInName(static_cast<unsigned char>(part.begin[i])))
        fault = GroupNameFault::ForbiddenCharacter;
    if (fault == GroupNameFault::None && IsDeviceName(part.begin, part.length))
      fault = GroupNameFault::ReservedName;
    if (end == nullptr) return fault;
    begin = end;
  }
}

GroupNameFault StoredGroupName(const char* typed, char* out, size_t size) {
  GroupNameFault fault = CheckGroupName(typed);
  if (fault != GroupNameFault::None) return fault;
  // Never longer than what was typed; one that does not fit out is no name to take.
  if (!CanonicalRelativePath(typed, out, size)) return GroupNameFault::OutsideProgramsFolder;
  return CheckGroupName(out);
}

const char* GroupNameMessage(GroupNameFault fault) {
  switch (fault) {
    case GroupNameFault::ForbiddenCharacter:
      return "The name of the program group cannot contain any of these characters:\n\n"
             "/ : * ? \" < > |\n\nPlease type another name.";
    case GroupNameFault::ReservedName:
      return "The name of the program group cannot use CON, PRN, AUX, NUL, CONIN$, CONOUT$, "
             "COM1 to COM9 or LPT1 to LPT9 as a folder name, also before a dot or a space: "
             "Windows keeps these names for devices.\n\n"
             "Please type another name.";
    case GroupNameFault::OutsideProgramsFolder:
      return "The program group must be a folder in the Programs folder of the Start menu: "
             "its name cannot begin with a drive or a backslash, nor contain a \"..\" "
             "folder.\n\nPlease type another name.";
    case GroupNameFault::None:
      break;
  }
  return nullptr;
}
