#include "setup/wizard/group_name.h"

#include <gtest/gtest.h>

#include <string>

TEST(GroupName, OnlyFoldersInsideTheProgramsFolderThatWindowsCanMakeAreAllowed) {
  using Fault = GroupNameFault;
  const struct {
    std::string name;
    Fault fault;
  } cases[] = {
      {"Tavlo", Fault::None},
      {"", Fault::None},
      {"Games\\Cards\\Tavlo", Fault::None},  // sub-folders
      {"Tavlo 3.0 (Dutch edition) & more!", Fault::None},
      {"Caf\xE9 Tavlo", Fault::None},  // code page 1252
      {"..Tavlo..", Fault::None},      // dots inside a name
      {"Consoles\\COM10\\LPT0\\CONx.txt", Fault::None},
      {"Tavlo/Games", Fault::ForbiddenCharacter},
      {"Tavlo: the game", Fault::ForbiddenCharacter},
      {"Tavlo*", Fault::ForbiddenCharacter},
      {"Tavlo?", Fault::ForbiddenCharacter},
      {"\"Tavlo\"", Fault::ForbiddenCharacter},
      {"<Tavlo>", Fault::ForbiddenCharacter},
      {"Games\\Tav|lo", Fault::ForbiddenCharacter},
      {"Tav\tlo", Fault::ForbiddenCharacter},
      {"CON", Fault::ReservedName},
      {"Games\\nul", Fault::ReservedName},
      {"Com1\\Tavlo", Fault::ReservedName},
      {"lpt9.Tavlo", Fault::ReservedName},
      {"aux.", Fault::ReservedName},
      {"Games\\nul .txt", Fault::ReservedName},  // the spaces go before the name is compared
      {"CONOUT$", Fault::ReservedName},
      {"COM\xB2\\Tavlo", Fault::ReservedName},   // a superscript two
      {"C:\\Games", Fault::OutsideProgramsFolder},
      {"z:Tavlo", Fault::OutsideProgramsFolder},
      {"\\Tavlo", Fault::OutsideProgramsFolder},
      {"\\\\server\\share\\Tavlo", Fault::OutsideProgramsFolder},
      {"..", Fault::OutsideProgramsFolder},
      {"..\\..\\Startup", Fault::OutsideProgramsFolder},
      {"Games\\..\\..\\Tavlo", Fault::OutsideProgramsFolder},
      {"Games\\..", Fault::OutsideProgramsFolder},
      {"Tavlo*\\..\\x", Fault::OutsideProgramsFolder},  // told first, whatever else
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckGroupName(c.name.c_str()), c.fault);
  }
}
