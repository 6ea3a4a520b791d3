// One Setup or Uninstall of Tavlo at a time, on the whole machine: two runs at once would
// write the same files and keys, and the second would undo what the first relies on.
//
// The claim is a named kernel object that exists for as long as any process holds a handle
// to it; whoever makes it holds the claim, whoever finds it made already must not run. An
// object's ownership could not pass to another process, its existence can: the uninstaller's
// first process hands its temporary copy a handle when it creates it, so that the claim is
// held without a gap until the copy ends, and neither process waits for the other's claim.
// A killed process's handles close with it: a killed run leaves no claim behind.
#pragma once

#include "common/handover.h"
#include "common/owners.h"

class RunClaim {
 public:
  // True when no other run held the claim: this process holds it from now on. False when
  // another does (or it cannot be told).
  bool Take();
  // The claim handed to this process by the one that created it: true when handed is a
  // handle of this process to the claim's object (a mutex of the claim's name, as the
  // system names it), which this process holds from now on. False for any other handle, or
  // a number that is none; this process then holds nothing, and handed is left as it is.
  bool Adopt(HANDLE handed);
  // The claim held by the process that started this one with administrator rights, which
  // named itself and its handle on the line (common/handover.h): true when processId is
  // this process's parent (as the system records it) and its handle is the claim, which
  // this process then holds through a handle of its own. False for any other process or
  // handle (a line typed by someone else): this process holds nothing.
  bool AdoptFrom(const Handover& handover);
  // The claim's object, to be given to a process that is to hold the claim too (null when
  // this process holds none).
  HANDLE get() const { return handle_.get(); }

 private:
  Handle handle_;
};
