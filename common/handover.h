// The switch with which a program that lacks administrator rights starts itself again with
// them: /HANDOVER=<process id>:<handle>, naming the first process (the one the user started)
// and its handle to the run's one-at-a-time claim, which the elevated process takes over
// from it. Letter case is ignored, as for every switch. Pure: no <windows.h>.
//
// The line says only which process to ask: the elevated process believes it only when that
// process is the one that started it and the handle is the claim (recovery/single_run.h).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char* HandoverSwitch = "/HANDOVER";

struct Handover {
  uint32_t processId = 0;
  uintptr_t claim = 0;  // a handle's value in the first process, of this program's size
};

// Reads value, the text after "/HANDOVER=" (length characters of it): two decimal numbers,
// each at least 1, split by one colon; the process id at most 32 bits, the handle at most
// what a pointer holds. False for anything else; out is then unchanged.
bool ReadHandover(const char* value, size_t length, Handover& out);

// "/HANDOVER=<process id>:<handle> " into out[size]: to go before the first process's own
// line, ahead of /D=, which takes the rest of it. False when it did not fit.
bool FormatHandover(char* out, size_t size, const Handover& handover);
