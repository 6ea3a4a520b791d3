// What the elevated process of a run asks the first process (the one the user started) to
// start once the install has finished: the readme, the game, or both, from the installation's
// directory. It travels through a pipe as a small message of fixed size; the first process
// reads it bounded and starts nothing from a message that is not exactly this. Pure: no
// <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

struct StartRequest {
  bool readme = false;
  bool game = false;
  char directory[324] = "";  // the installation's directory, as the run installed into it
};

// "TSR1", the two flags (bit 0 the readme, bit 1 the game) as 32 bits in little-endian
// order, then the directory, zero-terminated and zero-filled to its full size.
constexpr size_t StartRequestSize = 4 + 4 + sizeof StartRequest::directory;

// Writes request into out. False (out then undefined) when it could not stand for itself:
// an empty directory, or nothing to start.
bool EncodeStartRequest(const StartRequest& request, unsigned char (&out)[StartRequestSize]);

// Reads a message of size bytes. False for any message that EncodeStartRequest could not
// have written: another size, another mark, a flag of no meaning or none set, a directory
// that is empty, unterminated, not zero-filled after its end, or holds a control character;
// out is then unchanged.
bool DecodeStartRequest(const unsigned char* bytes, size_t size, StartRequest& out);
