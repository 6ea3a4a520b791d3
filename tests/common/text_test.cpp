#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

TEST(BoundedText, FormatAndCopyCutToTheBufferAndAlwaysTerminate) {
  char buffer[8];
  EXPECT_TRUE(FormatText(buffer, sizeof buffer, "%s\\%s", "C:", "Tav"));
  EXPECT_STREQ(buffer, "C:\\Tav");
  EXPECT_FALSE(FormatText(buffer, sizeof buffer, "%s\\%s", "C:", "Tavlo.exe"));
  EXPECT_STREQ(buffer, "C:\\Tavl");

  EXPECT_TRUE(CopyText(buffer, "1234567"));
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_FALSE(CopyText(buffer, "12345678"));
  EXPECT_STREQ(buffer, "1234567");

  char prefix[4];
  CopyTextPrefix(prefix, "3.0.57", 3);
  EXPECT_STREQ(prefix, "3.0");
  CopyTextPrefix(prefix, "3", 3);
  EXPECT_STREQ(prefix, "3");

  // Appended to what is there, cut at the end of the buffer, and to a full one nothing.
  EXPECT_TRUE(CopyText(buffer, "C:"));
  EXPECT_TRUE(AppendText(buffer, sizeof buffer, "\\%s", "Tav"));
  EXPECT_STREQ(buffer, "C:\\Tav");
  EXPECT_FALSE(AppendText(buffer, sizeof buffer, "%s", "lo.exe"));
  EXPECT_STREQ(buffer, "C:\\Tavl");
  EXPECT_FALSE(AppendText(buffer, sizeof buffer, "%d", 3));
  EXPECT_STREQ(buffer, "C:\\Tavl");
}

TEST(BoundedText, EqualsNoCaseFoldsAsciiLettersOnly) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"C:\\Program Files\\Tavlo", "c:\\PROGRAM FILES\\tavlo", true},
      {"FILE", "file", true},
      {"", "", true},
      {"Tavlo", "Tavl", false},
      {"Tavl", "Tavlo", false},
      {"Fran\xE7" "ais", "FRAN\xC7" "AIS", false},  // c cedilla and C cedilla stay apart
      {"Fran\xE7" "ais", "FRAN\xE7" "AIS", true},
      {"[", "{", false},                               // no folding outside the letters
      {"@", "`", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(BoundedText, StartsWithNoCaseFoldsAsciiLettersOnly) {
  const struct {
    const char* text;
    const char* prefix;
    bool starts;
  } cases[] = {
      {"C:\\Program Files\\Tavlo\\Tavlo.exe", "c:\\program files\\TAVLO", true},
      {"Tavlo", "Tavlo", true},
      {"Tavlo", "", true},
      {"Tav", "Tavlo", false},  // a shorter text is never read past its end
      {"", "T", false},
      {"Fran\xE7" "ais", "FRAN\xC7", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StartsWithNoCase(c.text, c.prefix), c.starts) << c.text << " / " << c.prefix;
}

TEST(BoundedText, CutAtLastBackslashKeepsTheDirectory) {
  const struct {
    const char* path;
    const char* expected;
    bool cut;
  } cases[] = {
      {"D:\\Games\\Tavlo\\Tavlo.exe", "D:\\Games\\Tavlo", true},
      {"C:\\Tavlo", "C:", true},
      {"Tavlo.exe", "Tavlo.exe", false},
      {"\\", "", true},
  };
  for (const auto& c : cases) {
    std::string text = c.path;
    EXPECT_EQ(CutAtLastBackslash(text.data()), c.cut) << c.path;
    EXPECT_STREQ(text.c_str(), c.expected) << c.path;
  }
}
