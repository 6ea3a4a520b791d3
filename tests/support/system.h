// What an install leaves in the system, for tests that look at it or clear it away.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

// The registry functions here look at the test program's own view of HKEY_LOCAL_MACHINE,
// or with view MachineView at the machine's own (tests/support/registry_view.h).
bool KeyExists(const char* parent, const char* sub, REGSAM view = 0);
// Gives HKEY_LOCAL_MACHINE\parent\sub a security descriptor that allows everybody only
// allowed (0: nothing at all), as a key written by an administrator looks to a user. False
// when it could not be set.
bool RestrictKey(const char* parent, const char* sub, REGSAM allowed);
// Lets everybody into the key again, so that it can be changed and deleted.
void UnrestrictKey(const char* parent, const char* sub, REGSAM view = 0);
void DeleteKey(const char* parent, const char* sub, REGSAM view = 0);
// A REG_SZ value of HKEY_LOCAL_MACHINE\parent\sub (null name: the default value), without
// its terminator; "(no key)" or "(no value)" when there is none. size receives the stored
// length in bytes.
std::string RegistryText(const char* parent, const char* sub, const char* name,
                         DWORD* size = nullptr, REGSAM view = 0);
// A REG_DWORD value of HKEY_LOCAL_MACHINE\parent\sub; 0xFFFFFFFF when there is none.
DWORD RegistryNumber(const char* parent, const char* sub, const char* name);
std::string SpecialFolder(int csidl);

// Whether the tests run under Wine rather than on Windows.
bool UnderWine();

// The DACL of a file or folder as the system hands it back, in its text form (SDDL);
// empty when it cannot be read. Wine 8 keeps no descriptor of a file of its own: it maps a
// DACL onto the Unix mode bits and makes one up from them when asked, so there the text
// tells only what those bits keep.
std::string DaclOf(const std::string& path);

// What a shell link (.lnk) points to; empty fields when it cannot be read. Needs COM.
struct Link {
  std::string target, workdir, description;
};
Link ReadLink(const std::string& path);
// Saves a shell link at path that starts target. Needs COM. False when it was not saved.
bool WriteLink(const std::string& path, const std::string& target);

// setupState at its initial values for a test, as the entry point starts a run: dialogs
// and payload come from this test program's own resources, item lists are freed by the
// shell's allocator, the common controls are loaded.
void StartFreshState();

// Uninstall.dat as the program writes it, with these entries (tag, text) in this order.
using UninstallEntries = std::vector<std::pair<std::string, std::string>>;
std::string UninstallDat(const UninstallEntries& entries);

// What a finished first install into destination records, with the program group of that
// name (in the form Setup stores it, "" for the Programs folder itself; each of its folders
// made by the install), in the order Uninstall.dat lists it.
UninstallEntries CompleteRecord(const std::string& destination, bool desktopShortcut,
                                const std::string& groupName = "Tavlo");

// Removes everything an install at the default places leaves: the default destination,
// the program group Tavlo, the desktop link, the App Paths and Uninstall keys, and the
// maker's folder of common application data, where a run keeps its journal, with the run
// key that ties it to its run.
void RemoveInstalledProduct();
