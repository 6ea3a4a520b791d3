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
