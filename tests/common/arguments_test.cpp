#include "common/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const char* line) {
  std::vector<std::string> arguments;
  for (const char* next = SkipBlanks(line); *next != '\0'; next = SkipBlanks(next)) {
    char argument[64];
    next = ReadArgument(next, argument, sizeof argument);
    arguments.push_back(argument);
  }
  return arguments;
}

}  // namespace

TEST(Arguments, SplitLikeTheCRuntimeSplitsACommandLine) {
  const struct {
    const char* line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"/S /P", {"/S", "/P"}},
      {"\t/S\t\t/LOG=x  ", {"/S", "/LOG=x"}},
      {"\"/GROUP=My Games\\Tavlo\" /S", {"/GROUP=My Games\\Tavlo", "/S"}},
      {"/GROUP=\"My Games\\Tavlo\"", {"/GROUP=My Games\\Tavlo"}},
      {"/LOG=\"C:\\My Logs\\\\\"", {"/LOG=C:\\My Logs\\"}},  // two backslashes, one kept
      {"a\\\\b c\\d", {"a\\\\b", "c\\d"}},                   // no quote after: all kept
      {"a\\\"b", {"a\"b"}},                                  // an odd one: a literal quote
      {"\"\"", {""}},
      {"\"unterminated rest", {"unterminated rest"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Split(c.line), c.arguments);
  }
}

TEST(Arguments, AnArgumentTooLongForItsBufferIsCutAndSaysSo) {
  char out[6];
  bool fitted = true;
  const char* next = ReadArgument("\"abc def\" x", out, sizeof out, &fitted);
  EXPECT_STREQ(out, "abc d");
  EXPECT_FALSE(fitted);
  EXPECT_STREQ(next, " x");
  ReadArgument("abcde", out, sizeof out, &fitted);
  EXPECT_STREQ(out, "abcde");
  EXPECT_TRUE(fitted);
}

TEST(Arguments, WinMainIsGivenWhatFollowsTheProgramsName) {
  const struct {
    const char* line;
    const char* after;
  } cases[] = {
      {"", ""},
      {"Setup.exe", ""},
      {"Setup.exe /S", "/S"},
      {"C:\\Setup.exe\t \t/S  /D=C:\\My Games", "/S  /D=C:\\My Games"},
      {"\"C:\\Program Files\\Setup.exe\" /S", "/S"},
      {"C:\\\"My Games\"\\Setup.exe /P", "/P"},       // a quote may open inside the name
      {"\"C:\\unterminated /S", ""},
      {"Setup.exe\r\n/S", "/S"},  // control characters part like blanks
      // A name with a letter above 0x7F (code page 1252: 0xE9 is e acute) is whole; a
      // signed comparison would end it there and hand "glage\Setup.exe /S" on.
      {"C:\\R\xE9" "glage\\Setup.exe /S", "/S"},
      {"Setup.exe \xE9t\xE9", "\xE9t\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_STREQ(SkipProgramName(c.line), c.after);
  }
}
