// The starting points from which the flows interrupt a run of Setup.exe, what such a run may
// touch, and what a finished run from each point gives.
#pragma once

#include <string>

#include "tests/support/snapshot.h"
#include "tests/support/wizard_driver.h"

namespace flows {

extern const std::string kDefault;  // the default destination
extern const std::string kRoot;     // everything else the flows make lies below it
extern const std::string kUpgrade;  // where version 2.1 is
extern const std::string kOther;    // picked with Browse

enum class Start {
  Fresh,           // a first install
  Reinstall,       // over 3.0.57 at the default place
  Upgrade,         // over 2.1 in the same directory: the clean-up keeps its files aside
  OtherDirectory,  // a new directory while 3.0.57 is registered at the default place
};

std::string StartName(Start start);

// Where the run installs from the starting point, and the choices that make it go there.
std::string Destination(Start start);
wizard::Choices ChoicesFor(Start start);

// Runs Setup.exe through the wizard to a finished install at the default place, without
// launches.
void InstallCompletely();

// Lays out the starting point: an earlier installation made by a finished run of Setup.exe,
// or version 2.1.
void Prepare(Start start);

// Removes what any starting point or run left.
void CleanUp();

// The product's Uninstall entry as 64-bit Windows' own tools see it: under WoW64 in the
// 32-bit view, below Software\Wow6432Node; and how a snapshot's lines of that view begin.
extern const std::string kMachineViewUninstallEntry;
constexpr const char* kMachineViewLine = "machine's view: ";

// What a run may touch (InstallSnapshot, with both destinations), and both registry entries
// as the machine's own tools see them too, where a 32-bit program's Uninstall entry lies
// apart from a 64-bit one's.
Snapshot TakeSystemSnapshot();

// A finished run from the starting point wrote the record it always wrote, left nothing it
// kept aside, and on an upgrade tidied up after 2.1 as always.
void ExpectFinishedInstall(Start start);

// Nothing the install would open runs: neither the game nor the readme.
void ExpectNothingStarted();

}  // namespace flows
