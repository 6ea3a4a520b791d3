// The check of a typed program group name, apart from the platform. The group is a folder
// in the Start menu's Programs folder, with sub-folders where the name holds backslashes
// ("Games\Tavlo"); the install makes it and records it for removal.
#pragma once

#include <cstddef>

enum class GroupNameFault {
  None,
  // One of the characters Windows forbids in folder names: / : * ? " < > | or a control
  // character. The install would fail only after every file is copied.
  ForbiddenCharacter,
  // A folder named like a device (common/paths.h: CON, NUL, CONOUT$, COM1, ...), also with
  // an extension or spaces after it: Windows cannot make it either.
  ReservedName,
  // A drive, a leading backslash or a ".." folder: the shortcuts, and the folders recorded
  // for removal, would lie outside the Programs folder.
  OutsideProgramsFolder,
};

// What is wrong with name. A name outside the Programs folder is told so whatever else it
// holds; otherwise the first fault from the left counts. The empty name is allowed (the
// shortcuts then go into the Programs folder itself).
GroupNameFault CheckGroupName(const char* name);

// The check of a typed name, and the name the install then makes and records: the name of
// the folder Windows makes of it ("Tavlo." and "Tavlo " are Tavlo, "Games\\Tavlo" is
// Games\Tavlo, "." the Programs folder itself), into out[size]. Checked in both forms: "NUL "
// shows as the device it is only once its space is gone. On anything but None out is
// unspecified.
GroupNameFault StoredGroupName(const char* typed, char* out, size_t size);

// The text of the message box that tells the user; null for None.
const char* GroupNameMessage(GroupNameFault fault);
