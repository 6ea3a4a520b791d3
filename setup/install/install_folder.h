// The permissions of the destination folder. Made below Program Files it takes Program
// Files' own: administrators and SYSTEM change it, users read and run what it holds. Made
// anywhere else (C:\Games\Tavlo, picked with Browse) it would take its parent's, and a
// drive's root lets every signed-in user change what is made in it: replace the game that
// an administrator later starts, or swap a folder for a link while the uninstaller, with
// administrator rights, removes what is in it.
#pragma once

// The permissions Program Files has, on a folder of their own: full control for SYSTEM and
// the administrators, read and execute for users, passed on to everything in it, and
// nothing taken from the parent.
constexpr const char* ProgramFilesPermissions =
    "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// Creates the folder at path as CreateDirectoryA does. The destination directory, and each
// missing folder above it, when it lies outside Program Files, is made with
// ProgramFilesPermissions when the run's scope asks for it (for all users). A folder that
// exists already is left as it is (false, as
// CreateDirectoryA answers).
bool CreateInstallFolder(const char* path);
