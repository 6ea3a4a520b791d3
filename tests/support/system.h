// What an install leaves in the system, for tests that look at it or clear it away.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

bool KeyExists(const char* parent, const char* sub);
void DeleteKey(const char* parent, const char* sub);
// A REG_SZ value of HKEY_LOCAL_MACHINE\parent\sub (null name: the default value), without
// its terminator; "(no key)" or "(no value)" when there is none. size receives the stored
// length in bytes.
std::string RegistryText(const char* parent, const char* sub, const char* name,
                         DWORD* size = nullptr);
std::string SpecialFolder(int csidl);

// setupState at its initial values for a test, as the entry point starts a run: dialogs
// and payload come from this test program's own resources, item lists are freed by the
// shell's allocator, the common controls are loaded.
void StartFreshState();

// Uninstall.dat as the program writes it, with these entries (tag, text) in this order.
using UninstallEntries = std::vector<std::pair<std::string, std::string>>;
std::string UninstallDat(const UninstallEntries& entries);

// Removes everything an install at the default places leaves: the default destination,
// the program group Tavlo, the desktop link, the App Paths and Uninstall keys.
void RemoveInstalledProduct();
