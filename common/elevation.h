// Administrator rights, and how a program that lacks them starts itself again with them.
//
// Both programs run as the user who started them (their manifests ask for nothing more), so
// that what Setup starts after the install runs as that user. Where the work needs
// administrator rights and the process has none, it starts its own program again through
// Windows' prompt and waits for it; the elevated process does the work.
#pragma once

#include <windows.h>

#include "common/owners.h"

// Whether this process can do what only administrators may: its token holds the
// administrators' group, enabled (an elevated token, UAC turned off, SYSTEM under a
// deployment tool). A limited token of an administrator holds the group for denying only.
bool HasAdministratorRights();

// Whether the user this process runs as is one of the administrators, with their rights or
// without (the limited token of an administrator holds the group for denying only).
bool IsAdministratorsMember();

// Whether this process runs with the elevated half of an administrator's pair of tokens:
// the same user's other programs run with the limited half, without administrator rights,
// and may change whatever that user may, so that nothing they can write may steer this
// process. False for a process without administrator rights, and for one whose user has
// no other form (UAC turned off, SYSTEM, the built-in Administrator).
bool IsElevatedAboveTheUser();

// Starts this program again through the system's "runas" verb (Windows' prompt for
// administrator rights): its own command line after the hand-over switch that names this
// process and its handle claim to the run's claim (common/handover.h). On true process holds
// the started process. On false error holds the system's reason (ERROR_CANCELLED: the user
// refused the prompt) and process holds none.
bool StartElevatedCopyOfSelf(const char* commandLine, HANDLE claim, Handle& process,
                             DWORD& error);

// The full path of this process's program file; false when it does not fit out.
bool OwnProgramPath(char (&out)[MAX_PATH]);

// The id of the process that started this one, as the system records it; 0 when unknown.
DWORD ParentProcessId();

// Whether processId names the process that started this one (its parent, as the system
// records it, started before this one: a process id is used again once its process is
// gone); on true, parent is opened with access.
bool OpenParentProcess(DWORD processId, DWORD access, Handle& parent);
