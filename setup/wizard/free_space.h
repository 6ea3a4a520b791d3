#pragma once

#include <cstdint>

// Whether the volume holding path has more than needed bytes free. True whenever the free
// space cannot be measured: a negative answer only leads to a question to the user.
bool HasEnoughFreeSpace(const char* path, uint32_t needed);
