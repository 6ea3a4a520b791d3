// Whom an installation is for, and where each kind puts what. An installation for all users
// lives in the machine's places (Program Files, HKEY_LOCAL_MACHINE, the common application
// data folder) and needs administrator rights; one for the current user alone lives in that
// user's own places (the user's program files folder, HKEY_CURRENT_USER, the user's local
// application data) and needs none. A run decides its scope once; everything that names a
// place asks ScopePlacesOf for it, so that no code between holds a choice of its own.
#pragma once

#include <windows.h>

#include <cstddef>

#include "common/install_scope_kind.h"

struct ScopePlaces {
  InstallScope scope;
  // The root of the App Paths and Uninstall keys and of the run key, and its name in logs
  // and messages.
  HKEY root;
  const char* rootName;
  // Whether the App Paths and Uninstall keys themselves are made when missing: below
  // HKEY_CURRENT_USER they are there only once some program registered itself for the
  // user; below HKEY_LOCAL_MACHINE they are the system's own, and one missing is a failure.
  bool makesMissingParentKeys;
  // The shell folders (CSIDL) that hold the program group and the desktop shortcut.
  int programs;
  int desktop;
  // The shell folders an uninstall may find the installation's shortcuts in: the two above,
  // and for all users the user's own too, which earlier versions used. Ended by -1.
  const int* shortcutFolders;
  // The folder the journal's place is made in, and how a message names it.
  int journalBase;
  const char* journalBaseName;
  // Whether a folder the run makes on the way to a destination outside Program Files is
  // given Program Files' permissions (an installation for all users must be one that only
  // administrators change); otherwise it takes those of the folder above, the user's own.
  bool foldersLikeProgramFiles;
  // Whether installing or removing needs administrator rights.
  bool administratorRights;
};

const ScopePlaces& ScopePlacesOf(InstallScope scope);

// The name of a root key of the registry as logs and messages write it: HKEY_LOCAL_MACHINE
// or HKEY_CURRENT_USER (the only roots the programs write below).
const char* RegistryRootName(HKEY root);

// The folder an installation of the scope goes to unless the user chooses another, into
// out[size]: C:\Program Files\Tavlo, or Tavlo in the user's program files folder. False
// when that folder cannot be had or does not fit; out is then empty.
bool DefaultDestinationOf(InstallScope scope, char* out, size_t size);

// The user's program files folder (%LOCALAPPDATA%\Programs), in the canonical form of every
// path, into out. False when it cannot be told.
bool UserProgramFiles(char (&out)[MAX_PATH]);

// Room for a SID in its text form (S-1-5-21-...).
constexpr size_t SidTextSize = 192;

// The text form of the SID of the user this process runs as. False when it cannot be told.
bool CurrentUserSid(char (&out)[SidTextSize]);

// The current user's own places, in the canonical form of every path: the profile folder,
// the user's program files folder, and the Programs folder of the user's Start menu and the
// user's desktop (either may be redirected out of the profile). An installation for the
// user alone lies in them, and a journal of the user's may name nothing else: a user
// without administrator rights may write all of them, and nothing else of the machine's.
class UsersPlaces {
 public:
  // Looks them up; one the system cannot name is left out.
  UsersPlaces();
  // Whether path (in the canonical form) is one of them or lies below one, as its text says.
  bool Hold(const char* path) const;
  // Whether Hold(path), and no link lies between the place that holds it and what of path
  // exists: the final path of the nearest item of path that exists is the place's own
  // followed by the same names, and that item is no link itself. The place itself may be
  // redirected (a profile moved to another drive).
  bool HoldWithoutLink(const char* path) const;
  // The profile folder, for messages; empty when unknown.
  const char* profile() const { return folders_[0]; }

 private:
  // The place that holds path; null for none.
  const char* Holder(const char* path) const;

  // The profile, the Start menu's Programs, the desktop, the user's program files.
  char folders_[4][MAX_PATH] = {};
};
