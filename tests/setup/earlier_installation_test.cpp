#include "setup/earlier_installation.h"

#include <gtest/gtest.h>

#include <string>

TEST(EarlierInstallation, DecidesFromTheAppPathTheFileVersionAndItsText) {
  const std::string long70 = "3.0.57 build 1234 " + std::string(52, 'x');
  const FileVersion none = {0xFFFFFFFF, 0xFFFFFFFF};  // marks "no version information"
  const struct {
    const char* appPath;  // null: no App Paths value
    FileVersion version;
    const char* text;     // null: no ProductVersion text
    const char* dir;
    const char* versionText;
    bool newer, earlier;
  } cases[] = {
      {nullptr, {0x00020001, 0}, "2.1", "", "", false, false},
      {"D:\\Games\\Tavlo\\Tavlo.exe", {0x00020001, 0}, "2.1", "D:\\Games\\Tavlo", "2.1", false, true},
      {"C:\\T\\Tavlo.exe", {0x00030000, 0x00390000}, "3.0.57", "C:\\T", "3.0.57", false, true},
      {"C:\\T\\Tavlo.exe", {0x00030000, 0x00390001}, "3.0.57.1", "C:\\T", "3.0.57.1", true, false},
      {"C:\\T\\Tavlo.exe", {0x00030000, 0x003A0000}, "3.0.58", "C:\\T", "3.0.58", true, false},
      {"C:\\T\\Tavlo.exe", {0x00030001, 0}, "3.1", "C:\\T", "3.1", true, false},
      {"C:\\T\\Tavlo.exe", {0x00030000, 0x003803E7}, "3.0.56.999", "C:\\T", "3.0.56.999", false, true},
      {"C:\\T\\Tavlo.exe", {0x80000000, 0}, "32768.0", "C:\\T", "32768.0", true, false},  // unsigned
      {"C:\\T\\Tavlo.exe", {0, 1}, "0.0.0.1", "C:\\T", "0.0.0.1", false, true},
      {"C:\\T\\Tavlo.exe", {0x00020000, 0}, long70.c_str(), "C:\\T", nullptr, false, true},
      {"C:\\T\\Tavlo.exe", {0x00010005, 0}, nullptr, "C:\\T", "", false, true},
      {"Tavlo.exe", {0x00020000, 0}, "2.0", "Tavlo.exe", "2.0", false, true},
      // No version information, or version 0.0.0.0: no installation, though its directory
      // and text are known.
      {"C:\\T\\Tavlo.exe", none, nullptr, "C:\\T", "", false, false},
      {"C:\\T\\Tavlo.exe", {0, 0}, "3.0", "C:\\T", "3.0", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.appPath ? c.appPath : "(none)") + " " + (c.text ? c.text : ""));
    bool hasVersion = c.version.ms != none.ms;
    EarlierInstallation found =
        DecideEarlierInstallation(c.appPath, hasVersion ? &c.version : nullptr, c.text);
    EXPECT_STREQ(found.installedDir, c.dir);
    EXPECT_EQ(found.versionMS, c.appPath && hasVersion ? c.version.ms : 0u);
    EXPECT_EQ(found.versionLS, c.appPath && hasVersion ? c.version.ls : 0u);
    EXPECT_EQ(std::string(found.versionText), c.versionText ? c.versionText : long70.substr(0, 63));
    EXPECT_EQ(found.newer, c.newer);
    EXPECT_EQ(found.earlier, c.earlier);
  }
}
