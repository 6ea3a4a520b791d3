// The first process's end of the hand-over's request pipe, with a client of its own started
// as its child, as the elevated process is.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "setup/handover/request_pipe.h"
#include "tests/support/host_path.h"
#include "tests/support/program_run.h"

// The child hears that its request was taken however late it reads the answer: the pipe
// is not let go (which throws away an unread answer) until the child has closed its end.
TEST(RequestPipe, TheChildHearsItsRequestWasTakenHoweverLateItReads) {
  for (const char* delayMs : {"0", "700"}) {
    SCOPED_TRACE(delayMs);
    RequestPipe pipe;
    ASSERT_TRUE(pipe.Create()) << GetLastError();
    ProgramRun client(HostPath(REQUEST_PIPE_CLIENT_PATH),
                      std::to_string(GetCurrentProcessId()) + " " + delayMs, "", nullptr,
                      RunAs::Administrator);
    ASSERT_TRUE(client.started());
    StartRequest request;
    EXPECT_TRUE(pipe.Serve(client.handle(), request));
    EXPECT_TRUE(request.readme);
    EXPECT_STREQ(request.directory, "C:");
    EXPECT_EQ(client.WaitForExit(), 0);
  }
}

// The elevated process's end: a first process that takes no request (held still by another
// program of the user's) holds it, and the machine's claim with it, no longer than the
// request's own time, after which the request counts as not taken.
TEST(RequestPipe, ASenderGivesUpOnAFirstProcessThatDoesNotAnswer) {
  RequestPipe pipe;  // made, and never served
  ASSERT_TRUE(pipe.Create()) << GetLastError();
  StartRequest request;
  request.game = true;
  request.directory[0] = 'C';
  request.directory[1] = ':';
  EXPECT_FALSE(SendRequest(GetCurrentProcessId(), request));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
}
