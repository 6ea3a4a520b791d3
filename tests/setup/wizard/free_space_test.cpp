// The free-space check on the volumes of the Wine prefix. Which query is asked and how its
// answer is weighed is tested as a table with the decision itself.
#include "setup/wizard/free_space.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

TEST(FreeSpace, AVolumeThatCannotBeMeasuredHasRoomAndDriveCHasAByte) {
  DWORD drives = GetLogicalDrives();
  int unused = 25;  // from Z: down
  while (unused >= 3 && (drives & (1u << unused))) --unused;
  ASSERT_GE(unused, 3) << "every drive letter is in use";
  const std::string missing = std::string(1, char('A' + unused)) + ":\\Program Files\\Tavlo";
  EXPECT_TRUE(HasEnoughFreeSpace(missing.c_str(), 0xFFFFFFFF)) << missing;

  EXPECT_TRUE(HasEnoughFreeSpace("C:\\Program Files\\Tavlo", 1));
}
