#include "common/exit_codes.h"

#include <gtest/gtest.h>

#include <string>

TEST(ExitCodes, AFailureEndsWithTheCodeOfItsWindowsError) {
  const struct {
    uint32_t error;
    int code;
  } cases[] = {
      {0, ExitFailed},     {5, ExitFailed},      {32, ExitFileInUse},
      {33, ExitFileInUse}, {112, ExitDiskFull},  {39, ExitDiskFull},
      {2, ExitFailed},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureExitCode(c.error), c.code) << c.error;
}

// A refused prompt is the user's cancel; any other failure to start with administrator
// rights (no such verb, a program that cannot start) is a failure, never a success.
TEST(ExitCodes, AStartWithAdministratorRightsThatFailedEndsWithItsCode) {
  const struct {
    uint32_t error;
    int code;
  } cases[] = {
      {1223, ExitUserCancelled}, {0, ExitFailed}, {2, ExitFailed},
      {5, ExitFailed},           {740, ExitFailed}, {1155, ExitFailed},
  };
  for (const auto& c : cases) EXPECT_EQ(ElevationFailureExitCode(c.error), c.code) << c.error;
}

// Every code a program ends with has a meaning of its own for the log's last line.
TEST(ExitCodes, EveryCodeOfEitherProgramHasItsMeaning) {
  for (int code : {ExitSuccess, ExitRestartNeeded, ExitUserCancelled, ExitFailed,
                   ExitAlreadyRunning, ExitLogFailure, ExitProductVersion, ExitBadCommandLine,
                   ExitDiskFull, ExitFileInUse})
    EXPECT_NE(std::string(SetupExitMeaning(code)), "unknown") << code;
  for (int code : {ExitSuccess, ExitRestartNeeded, ExitUserCancelled, ExitFailed,
                   ExitDamagedRecord, ExitAlreadyRunning, ExitLogFailure, ExitBadCommandLine})
    EXPECT_NE(std::string(UninstallExitMeaning(code)), "unknown") << code;
  EXPECT_STREQ(SetupExitMeaning(ExitSuccess), "installed");
  EXPECT_STREQ(UninstallExitMeaning(ExitSuccess), "removed");
  EXPECT_STREQ(SetupExitMeaning(ExitDamagedRecord), "unknown");
  EXPECT_STREQ(SetupExitMeaning(1), "unknown");
}
