#include "setup/handover/start_request.h"

#include <cstring>

#include "common/text.h"

namespace {

constexpr unsigned char Mark[4] = {'T', 'S', 'R', '1'};
constexpr uint32_t FlagReadme = 1, FlagGame = 2;
constexpr size_t DirectoryAt = 8;

// A directory that can stand in the message: not empty, no control character.
bool IsUsableDirectory(const char* directory) {
  if (directory[0] == '\0') return false;
  for (const char* c = directory; *c != '\0'; ++c)
    if (static_cast<unsigned char>(*c) < 0x20) return false;
  return true;
}

}  // namespace

bool EncodeStartRequest(const StartRequest& request, unsigned char (&out)[StartRequestSize]) {
  size_t length = strnlen(request.directory, sizeof request.directory);
  if ((!request.readme && !request.game) || length == sizeof request.directory ||
      !IsUsableDirectory(request.directory))
    return false;
  uint32_t flags = (request.readme ? FlagReadme : 0) | (request.game ? FlagGame : 0);
  memset(out, 0, sizeof out);
  memcpy(out, Mark, sizeof Mark);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<unsigned char>(flags >> (8 * i));
  memcpy(out + DirectoryAt, request.directory, length);
  return true;
}

bool DecodeStartRequest(const unsigned char* bytes, size_t size, StartRequest& out) {
  if (size != StartRequestSize || memcmp(bytes, Mark, sizeof Mark) != 0) return false;
  uint32_t flags = 0;
  for (int i = 0; i < 4; ++i) flags |= uint32_t(bytes[4 + i]) << (8 * i);
  if (flags == 0 || (flags & ~(FlagReadme | FlagGame)) != 0) return false;
  const char* directory = reinterpret_cast<const char*>(bytes + DirectoryAt);
  const size_t room = sizeof StartRequest::directory;
  size_t length = strnlen(directory, room);
  if (length == room || !IsUsableDirectory(directory)) return false;
  for (size_t i = length; i < room; ++i)
    if (directory[i] != '\0') return false;
  out.readme = (flags & FlagReadme) != 0;
  out.game = (flags & FlagGame) != 0;
  CopyText(out.directory, directory);
  return true;
}
