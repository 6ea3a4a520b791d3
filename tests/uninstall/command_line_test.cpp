#include "uninstall/command_line.h"

#include <gtest/gtest.h>

#include <string>

TEST(CommandLine, ReadsTheOptionsOfBothProcesses) {
  const struct {
    const char* line;
    bool silent, copy, wait;
    const char* directory;  // null: none
  } cases[] = {
      {"", false, false, false, nullptr},
      {"/S", true, false, false, nullptr},
      {"  /s\t", true, false, false, nullptr},
      {"/S /COPY /D=C:\\Program Files\\Tavlo", true, true, false, "C:\\Program Files\\Tavlo"},
      {"/copy /wait /d=C:\\Tavlo", false, true, true, "C:\\Tavlo"},
      {"/D=C:\\My Games\\Tavlo /S", false, false, false, "C:\\My Games\\Tavlo /S"},
      {"/D=", false, false, false, ""},
      {"/Silent /S2 /COPYX /Dx=C:\\", false, false, false, nullptr},
      // Whom to wait for is never a number on the line: the system names the parent.
      {"/WAIT=1234", false, false, false, nullptr},
      {"/WAITING", false, false, false, nullptr},
      {"\"/S\"", false, false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Options options = ParseCommandLine(c.line);
    EXPECT_EQ(options.silent, c.silent);
    EXPECT_EQ(options.copy, c.copy);
    EXPECT_EQ(options.waitForParent, c.wait);
    if (c.directory == nullptr) {
      EXPECT_EQ(options.directory, nullptr);
    } else {
      ASSERT_NE(options.directory, nullptr);
      EXPECT_STREQ(options.directory, c.directory);
    }
  }
}

TEST(CommandLine, ReadsTheLogAndRefusesWhatIsNotOursOnlyWhenSilent) {
  const struct {
    const char* line;
    const char* log;
    bool bad;
  } cases[] = {
      {"/S /LOG=C:\\u.log", "C:\\u.log", false},
      {"/log=\"C:\\My Logs\\u.log\" /S /COPY /D=C:\\Tavlo", "C:\\My Logs\\u.log", false},
      {"/WAIT /COPY /LOG=\"C:\\a b.log\" /D=C:\\x", "C:\\a b.log", false},
      {"\"/LOG=C:\\a b.log\" /S", "C:\\a b.log", false},
      {"/S /X", "", true},
      {"/S \"/S\"", "", true},
      {"/S /LOG=", "", true},
      {"/S /LOG=\"\"", "", true},
      {"/S /WAIT=12", "", true},  // a number on the line is never ours
      {"/S /WAIT", "", false},
      {"/X /LOG=", "", false},  // without /S, passed over as ever
      {"/S /D=C:\\Program Files\\Tavlo /X", "", false},  // all of it the directory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Options options = ParseCommandLine(c.line);
    EXPECT_STREQ(options.log, c.log);
    EXPECT_EQ(options.bad, c.bad);
  }
  std::string longPath = "/S /LOG=C:\\" + std::string(300, 'l');
  Options tooLong = ParseCommandLine(longPath.c_str());
  EXPECT_STREQ(tooLong.log, "");
  EXPECT_TRUE(tooLong.bad);
}

// The temporary copy is told the number of the claim's handle it inherited; a value that is
// no such number is a bad line when silent, and names no handle either way.
TEST(CommandLine, ReadsTheNumberOfTheHandedClaim) {
  const struct {
    const char* line;
    uintptr_t claim;
    bool bad;
  } cases[] = {
      {"/S /COPY=1234 /D=C:\\Tavlo", 1234, false},
      {"/WAIT /copy=8 /LOG=\"C:\\a b.log\" /D=C:\\x", 8, false},
      {"/S /COPY /D=C:\\Tavlo", 0, false},  // no number: a copy that holds no claim
      {"/S /COPY=", 0, true},
      {"/S /COPY=0", 0, true},
      {"/S /COPY=12x", 0, true},
      {"/S /COPY=-4", 0, true},
      {"/S /COPY=0x10", 0, true},
      {"/S /COPY=\"16\"", 0, true},
      {"/S /COPY=99999999999999999999999", 0, true},
      {"/COPY=12x", 0, false},  // without /S, passed over as ever
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Options options = ParseCommandLine(c.line);
    EXPECT_TRUE(options.copy);
    EXPECT_EQ(options.handedClaim, c.claim);
    EXPECT_EQ(options.bad, c.bad);
  }
}

// The process started with administrator rights is told which process started it and that
// process's handle to the claim; the first such switch counts (the first process puts its
// own first), and one that names nothing is a bad line when silent.
TEST(CommandLine, ReadsTheHandOverSwitch) {
  const struct {
    const char* line;
    bool handedOver;
    uint32_t processId;
    uint64_t claim;
    bool bad;
    const char* directory;  // null: none
  } cases[] = {
      {"/HANDOVER=1234:88 /S", true, 1234, 88, false, nullptr},
      {"/handover=7:4 /S /HANDOVER=9:9 /D=C:\\Tavlo", true, 7, 4, false, "C:\\Tavlo"},
      {"/HANDOVER=7:4 /S /HANDOVER=x", true, 7, 4, true, nullptr},
      {"/HANDOVER=1234 /S", false, 0, 0, true, nullptr},
      {"/HANDOVER= /S", false, 0, 0, true, nullptr},
      {"/HANDOVER=0:3 /S", false, 0, 0, true, nullptr},
      {"/HANDOVER=1:2:3", false, 0, 0, false, nullptr},  // without /S, passed over
      {"/D=C:\\Tavlo /HANDOVER=1:2", false, 0, 0, false, "C:\\Tavlo /HANDOVER=1:2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Options options = ParseCommandLine(c.line);
    EXPECT_EQ(options.handedOver, c.handedOver);
    EXPECT_EQ(options.handover.processId, c.processId);
    EXPECT_EQ(options.handover.claim, c.claim);
    EXPECT_EQ(options.bad, c.bad);
    if (c.directory == nullptr) EXPECT_EQ(options.directory, nullptr);
    else EXPECT_STREQ(options.directory, c.directory);
  }
}
