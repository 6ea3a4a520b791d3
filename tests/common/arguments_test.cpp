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
