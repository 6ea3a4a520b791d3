#include "setup/wizard/placeholders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const PlaceholderValues FirstInstall = {"Tavlo", "3.0.57", "", ""};
const PlaceholderValues OverEarlier = {"Tavlo", "3.0.57", "3.0.12", "C:\\Games\\Tavlo"};
const PlaceholderValues PercentInDir = {"Tavlo", "3.0.57", "3.0.12", "C:\\100%\\%1"};

// Expands into a buffer of exactly the size that the first call asks for, so that the
// sanitizers see any write past it.
std::string Expand(const char* text, const PlaceholderValues& values) {
  size_t length = ExpandText(text, values, nullptr, 0);
  std::vector<char> out(length + 1);
  EXPECT_EQ(ExpandText(text, values, out.data(), out.size()), length);
  EXPECT_EQ(strlen(out.data()), length);
  return out.data();
}

}  // namespace

TEST(ExpandText, ReplacesTheFourPlaceholdersAndDropsEveryOtherPercentPair) {
  struct Case {
    const char* text;
    const PlaceholderValues& values;
    const char* expected;
  };
  const Case cases[] = {
      {"%1 Installation", FirstInstall, "Tavlo Installation"},
      {"Start %1 after installation", FirstInstall, "Start Tavlo after installation"},
      {"%1 %2 over %3 in %4", OverEarlier, "Tavlo 3.0.57 over 3.0.12 in C:\\Games\\Tavlo"},
      {"(version %3) installed in:\n%4\n\nYou", FirstInstall, "(version ) installed in:\n\n\nYou"},
      {"%1%2%3%4", OverEarlier, "Tavlo3.0.573.0.12C:\\Games\\Tavlo"},
      {"a%5b%xc%%d%0e", FirstInstall, "abcde"},
      {"%%1", FirstInstall, "1"},
      {"%%%1", FirstInstall, "Tavlo"},
      {"100%", FirstInstall, "100"},
      {"%", FirstInstall, ""},
      {"", FirstInstall, ""},
      {"No placeholder here.", FirstInstall, "No placeholder here."},
      // Bytes above 127 are text like any other, also right after a percent sign.
      {"Caf\xe9 %\xe9%1", FirstInstall, "Caf\xe9 Tavlo"},
      // A value is inserted as it is, never scanned for placeholders of its own.
      {"[%4]", PercentInDir, "[C:\\100%\\%1]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text, c.values), c.expected) << c.text;
}

TEST(ExpandText, CutsToTheBufferAndStillReportsTheWholeLength) {
  const size_t whole = strlen("Tavlo Installation");
  struct Case {
    size_t size;
    const char* expected;
  };
  const Case cases[] = {
      {1, ""}, {6, "Tavlo"}, {whole, "Tavlo Installatio"}, {whole + 1, "Tavlo Installation"},
      {64, "Tavlo Installation"},
  };
  EXPECT_EQ(ExpandText("%1 Installation", FirstInstall, nullptr, 0), whole);
  for (const Case& c : cases) {
    std::vector<char> out(c.size, 'x');
    EXPECT_EQ(ExpandText("%1 Installation", FirstInstall, out.data(), c.size), whole);
    EXPECT_STREQ(out.data(), c.expected) << c.size;
  }
}
