// Everything the program knows about the one product it installs. Fixed at build time.
#pragma once

#include <cstdint>

constexpr const char* ProductName = "Tavlo";
constexpr const char* ProductExeName = "Tavlo.exe";
constexpr const char* ProductVersionText = "3.0.57";
constexpr const char* ProductPublisher = "Quindle Software";
// The numeric form of a file-version resource: 3.0 and 57.0.
constexpr uint32_t ProductFileVersionMS = 0x00030000;
constexpr uint32_t ProductFileVersionLS = 0x00390000;
constexpr const char* DefaultDestination = "C:\\Program Files\\Tavlo";
constexpr const char* DefaultProgramGroup = "Tavlo";
constexpr const char* SetupWindowClass = "TavloSetup";
constexpr const char* InstallationTitle = "Tavlo Installation";
// Earlier installations up to this major version are warned about as incompatible; 0 turns
// the warning off.
constexpr uint16_t IncompatibleMajorMax = 1;
// Only an earlier installation of exactly this major version is tidied up on upgrade.
constexpr uint16_t UpgradeMajorVersion = 2;
constexpr const char* MakerCommonFolder = "C:\\Program Files\\Common Files\\Quindle Software";
// The maker's other products; while any is registered the old shared uninstaller stays.
// Ended by an empty entry.
constexpr const char* SiblingProducts[] = {"Pellow", "Brackle", ""};

// Where the system keeps the product's registration, under HKEY_LOCAL_MACHINE.
constexpr const char* AppPathsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr const char* UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
