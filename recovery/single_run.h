// One Setup or Uninstall of Tavlo at a time, on the whole machine: two runs at once would
// write the same files and keys, and the second would undo what the first relies on.
//
// There are two claims. The machine's is held by every run that installs or removes an
// installation for all users; each user's own (its name holds the user's SID) by every run
// of that user: a Setup for the user alone, an uninstall of one, and for the time of its
// run the first process of a Setup for all users. One user's run for that user alone so
// never stops another user's, and no two runs that could touch the same files and keys run
// at once.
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
  // True when no other run held the machine's claim: this process holds it from now on.
  // False when another does (or it cannot be told).
  bool Take();
  // Take for the claim of the user this process runs as.
  bool TakeUsers();
  // The claim handed to this process by the one that created it: true when handed is a
  // handle of this process to a claim's object (a mutex of the name of the machine's claim
  // or of this process's user's, as the system names it), which this process holds from
  // now on. False for any other handle, or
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
  bool TakeNamed(const char* name);

  Handle handle_;
};
