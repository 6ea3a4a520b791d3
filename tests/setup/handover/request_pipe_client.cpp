// A client of Setup's request pipe, as the elevated process is one, that takes its time
// between sending its request and reading the answer: request_pipe_client <server's process
// id> <milliseconds to wait>. Exits with 0 when it heard that its request was taken, else
// with the system's error.
#include <windows.h>

#include <cstdlib>

#include "common/owners.h"
#include "setup/handover/request_pipe.h"
#include "setup/handover/start_request.h"

int main(int argc, char** argv) {
  if (argc != 3) return 1;
  char name[64];
  StartRequest request;
  request.readme = true;
  request.directory[0] = 'C';
  request.directory[1] = ':';
  unsigned char bytes[StartRequestSize];
  if (!RequestPipeName(DWORD(strtoul(argv[1], nullptr, 10)), name) ||
      !EncodeStartRequest(request, bytes))
    return 1;
  Handle pipe(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                          nullptr));
  DWORD mode = PIPE_READMODE_MESSAGE, count = 0;
  if (!pipe.valid() || !SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr) ||
      !WriteFile(pipe.get(), bytes, sizeof bytes, &count, nullptr))
    return int(GetLastError());
  Sleep(DWORD(strtoul(argv[2], nullptr, 10)));
  unsigned char taken = 0;
  if (!ReadFile(pipe.get(), &taken, 1, &count, nullptr)) return int(GetLastError());
  return count == 1 && taken == 1 ? 0 : 1;
}
