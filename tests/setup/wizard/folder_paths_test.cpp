#include "setup/wizard/folder_paths.h"

#include <gtest/gtest.h>

#include <string>

TEST(FolderPaths, TheProductDirectoryIsMadeInTheChosenFolder) {
  const struct {
    const char* folder;
    const char* expected;
  } cases[] = {
      {"D:\\Games", "D:\\Games\\Tavlo"},
      {"C:\\Program Files", "C:\\Program Files\\Tavlo"},
      // A drive's root already ends in its backslash.
      {"D:\\", "D:\\Tavlo"},
      // Choosing an existing product directory nests another one in it.
      {"C:\\Program Files\\Tavlo", "C:\\Program Files\\Tavlo\\Tavlo"},
      {"", "\\Tavlo"},
  };
  for (const auto& c : cases) {
    char out[324];
    EXPECT_TRUE(JoinProductDirectory(out, sizeof out, c.folder)) << c.folder;
    EXPECT_STREQ(out, c.expected) << c.folder;
  }
}

TEST(FolderPaths, TheLongestChosenFolderStillFitsTheDestination) {
  // The shell gives at most 259 characters; the destination holds 323.
  const std::string folder = "C:\\" + std::string(256, 'x');
  char out[324];
  EXPECT_TRUE(JoinProductDirectory(out, sizeof out, folder.c_str()));
  EXPECT_EQ(std::string(out), folder + "\\Tavlo");
  char small[10];
  EXPECT_FALSE(JoinProductDirectory(small, sizeof small, "D:\\Games"));
  EXPECT_STREQ(small, "D:\\Games\\");
}

TEST(FolderPaths, TheGroupIsTheChosenFolderRelativeToPrograms) {
  const char* programs = "C:\\WINDOWS\\Start Menu\\Programs";
  const struct {
    const char* chosen;
    const char* programs;
    const char* group;
  } cases[] = {
      {"C:\\WINDOWS\\Start Menu\\Programs\\Games", programs, "Games"},
      {"C:\\WINDOWS\\Start Menu\\Programs\\Games\\Cards", programs, "Games\\Cards"},
      {"C:\\WINDOWS\\Start Menu\\Programs", programs, ""},
      // Without the Programs path the whole chosen path is the group.
      {"C:\\WINDOWS\\Start Menu\\Programs\\Games", nullptr, "C:\\WINDOWS\\Start Menu\\Programs\\Games"},
      // Only one backslash after the common part is skipped.
      {"C:\\WINDOWS\\Start Menu\\Programs\\\\Games", programs, "\\Games"},
      // The prefix is byte-exact: a different letter case ends it where it differs.
      {"C:\\WINDOWS\\Start Menu\\programs\\Games", programs, "programs\\Games"},
      // The common part need not be all of Programs: a sibling keeps what differs.
      {"C:\\WINDOWS\\Start Menu\\Programs Old\\Games", programs, " Old\\Games"},
      {"C:\\WINDOWS\\Desktop", programs, "Desktop"},
      {"", programs, ""},
      {"C:\\Games", "", "C:\\Games"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(GroupRelativeToPrograms(c.chosen, c.programs), c.group)
        << c.chosen << " / " << (c.programs ? c.programs : "(none)");
  }
}
