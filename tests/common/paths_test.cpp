// The one form of every path, as far as the text decides it.
#include "common/paths.h"

#include <gtest/gtest.h>

#include <string>

TEST(CanonicalPath, GivesEveryFullPathInTheFormWindowsStoresItUnder) {
  const struct {
    std::string path;
    const char* canonical;  // null: no full path
  } cases[] = {
      {"C:\\Program Files\\Tavlo", "C:\\Program Files\\Tavlo"},
      {"C:\\Program Files\\Tavlo\\", "C:\\Program Files\\Tavlo"},
      {"C:\\\\Tavlo", "C:\\Tavlo"},  // a Browse to a drive's root, joined
      {"C:\\Games\\\\\\Tavlo\\\\", "C:\\Games\\Tavlo"},
      {"C:/Games/Tavlo", "C:\\Games\\Tavlo"},
      {"C:\\Games\\.\\Tavlo\\.", "C:\\Games\\Tavlo"},
      {"C:\\Games\\Cards\\..\\Tavlo", "C:\\Games\\Tavlo"},
      {"C:\\..\\..\\Tavlo", "C:\\Tavlo"},  // never above the drive
      {"C:\\Games\\..", "C:"},
      {"C:\\Games\\Tavlo.", "C:\\Games\\Tavlo"},
      {"C:\\Games\\Tavlo \\", "C:\\Games\\Tavlo"},
      {"C:\\Games. \\Tavlo... ", "C:\\Games\\Tavlo"},
      {"C:\\Games\\...\\Tavlo", "C:\\Games\\Tavlo"},
      {"C:\\Games\\ \\Tavlo", "C:\\Games\\Tavlo"},
      {"C:\\..Tavlo..\\.hidden", "C:\\..Tavlo\\.hidden"},
      {"c:\\GAMES\\tavlo", "C:\\GAMES\\tavlo"},  // the drive in capitals, names as written
      {"C:\\Caf\xE9 Tavlo", "C:\\Caf\xE9 Tavlo"},
      {"C:", "C:"},
      {"C:\\", "C:"},
      {"\\\\server\\share\\Tavlo\\", "\\\\server\\share\\Tavlo"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\..\\..\\x", "\\\\server\\share\\x"},  // never above the share
      {"//server/share/Tavlo", "\\\\server\\share\\Tavlo"},
      {"\\\\server", nullptr},
      {"\\\\server\\..\\share", nullptr},
      {"\\\\.\\share", nullptr},
      {"Tavlo", nullptr},
      {"Games\\Tavlo", nullptr},
      {"\\Games\\Tavlo", nullptr},  // on the current drive
      {"C:Tavlo", nullptr},         // in the drive's current folder
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    char out[300];
    bool formed = CanonicalPathText(c.path.c_str(), out, sizeof out);
    EXPECT_EQ(formed, c.canonical != nullptr);
    if (formed && c.canonical != nullptr) {
      EXPECT_STREQ(out, c.canonical);
    }
  }
  // Only what fits: the path and its terminator.
  char exact[9];
  EXPECT_TRUE(CanonicalPathText("C:\\Tavlo\\", exact, sizeof exact));
  EXPECT_STREQ(exact, "C:\\Tavlo");
  char small[8];
  EXPECT_FALSE(CanonicalPathText("C:\\Tavlo", small, sizeof small));
}

// The program group: the folder Windows makes of the name typed.
TEST(CanonicalPath, GivesAGroupNameTheNameOfTheFolderWindowsMakes) {
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {
      {"Tavlo", "Tavlo"},       {"Tavlo.", "Tavlo"},
      {"Tavlo ", "Tavlo"},      {"Tavlo. . ", "Tavlo"},
      {".", ""},                {"", ""},
      {"Games\\\\Tavlo", "Games\\Tavlo"},
      {"Games.\\Tavlo", "Games\\Tavlo"},
      {"Games\\Tavlo\\", "Games\\Tavlo"},
      {"Games\\.\\Tavlo", "Games\\Tavlo"},
      {" Tavlo", " Tavlo"},  // leading spaces are the name's
      {"Tavlo 3.0 (Dutch)", "Tavlo 3.0 (Dutch)"},
  };
  for (const auto& c : cases) {
    char out[260];
    EXPECT_TRUE(CanonicalRelativePath(c.name, out, sizeof out)) << c.name;
    EXPECT_STREQ(out, c.folder) << c.name;
  }
}

TEST(CanonicalPath, TellsWhatLiesBelowAFolder) {
  const struct {
    const char* path;
    const char* folder;
    bool below;
  } cases[] = {
      {"C:\\Program Files\\Tavlo\\Tavlo.exe", "C:\\Program Files\\Tavlo", true},
      {"c:\\program files\\TAVLO\\x", "C:\\Program Files\\Tavlo", true},
      {"C:\\Program Files\\Tavlo", "C:\\Program Files\\Tavlo", false},
      {"C:\\Program Files\\Tavlo\\", "C:\\Program Files\\Tavlo", false},
      {"C:\\Program Files\\Tavlo2\\x", "C:\\Program Files\\Tavlo", false},
      {"C:\\Tavlo", "C:", true},
      {"C:\\Tavlo", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsBelow(c.path, c.folder), c.below) << c.path << " / " << c.folder;
}

TEST(CanonicalPath, KnowsTheNamesWindowsKeepsForDevices) {
  const struct {
    const char* path;
    bool device;
  } cases[] = {
      {"C:\\Tavlo\\NUL", true},
      {"C:\\Tavlo\\nul.txt", true},
      {"C:\\Tavlo\\Con", true},
      {"C:\\PRN\\Tavlo.exe", true},
      {"C:\\Tavlo\\aux.tar.gz", true},
      {"C:\\Tavlo\\COM1", true},
      {"C:\\Tavlo\\lpt9.log", true},
      {"Games\\Com1\\Tavlo", true},
      // Spaces before the dot, or at the end, and dots at the end: the system drops them.
      {"C:\\Tavlo\\nul .txt", true},
      {"C:\\Tavlo\\NUL   ", true},
      {"C:\\Tavlo\\Con..", true},
      {"C:\\Tavlo\\aux . .\\x", true},
      {"C:\\Tavlo\\com9 .log", true},
      // The console's own names.
      {"C:\\Tavlo\\CONIN$", true},
      {"C:\\Tavlo\\conout$.txt", true},
      {"C:\\Tavlo\\CONIN", false},
      {"C:\\Tavlo\\CONOUT$$", false},
      // The superscript digits of code page 1252 count as the ports 1 to 3.
      {"C:\\Tavlo\\COM\xB9", true},
      {"C:\\Tavlo\\lpt\xB2.txt", true},
      {"C:\\Tavlo\\LPT\xB3 ", true},
      {"C:\\Tavlo\\COM\xBC", false},  // one quarter: no digit
      {"C:\\Tavlo\\COM\xB9\xB2", false},
      {"C:\\Tavlo\\ nul", false},  // a leading space is the name's own
      {"C:\\Tavlo\\nul_.txt", false},
      {"C:\\Tavlo\\COM0", false},
      {"C:\\Tavlo\\COM10", false},
      {"C:\\Tavlo\\NULL", false},
      {"C:\\Tavlo\\CONx.txt", false},
      {"C:\\Tavlo\\Nul Tavlo", false},
      {"C:\\Tavlo", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesDevice(c.path), c.device) << c.path;
}
