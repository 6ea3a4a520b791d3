#include "uninstall/command_line.h"

#include <gtest/gtest.h>

#include <string>

TEST(CommandLine, ReadsTheOptionsOfBothProcesses) {
  const struct {
    const char* line;
    bool silent, copy;
    uint64_t wait;
    const char* directory;  // null: none
  } cases[] = {
      {"", false, false, 0, nullptr},
      {"/S", true, false, 0, nullptr},
      {"  /s\t", true, false, 0, nullptr},
      {"/S /COPY /D=C:\\Program Files\\Tavlo", true, true, 0, "C:\\Program Files\\Tavlo"},
      {"/copy /WAIT=1234 /d=C:\\Tavlo", false, true, 1234, "C:\\Tavlo"},
      {"/D=C:\\My Games\\Tavlo /S", false, false, 0, "C:\\My Games\\Tavlo /S"},
      {"/D=", false, false, 0, ""},
      {"/Silent /S2 /COPYX /Dx=C:\\", false, false, 0, nullptr},
      {"/WAIT=12ab", false, false, 0, nullptr},
      {"/WAIT=18446744073709551616", false, false, 0, nullptr},  // 2 to the 64th
      {"/WAIT=", false, false, 0, nullptr},
      {"\"/S\"", false, false, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Options options = ParseCommandLine(c.line);
    EXPECT_EQ(options.silent, c.silent);
    EXPECT_EQ(options.copy, c.copy);
    EXPECT_EQ(options.waitHandle, c.wait);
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
      {"/S /COPY /WAIT=12 /LOG=\"C:\\a b.log\" /D=C:\\x", "C:\\a b.log", false},
      {"\"/LOG=C:\\a b.log\" /S", "C:\\a b.log", false},
      {"/S /X", "", true},
      {"/S \"/S\"", "", true},
      {"/S /LOG=", "", true},
      {"/S /LOG=\"\"", "", true},
      {"/S /WAIT=12ab", "", true},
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
