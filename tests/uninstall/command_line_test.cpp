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
