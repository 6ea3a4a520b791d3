// The closing message: what stayed, and the folders that hold it.
#include "uninstall/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kDest = "C:\\Program Files\\Tavlo";
const std::string kIntro =
    "Tavlo was removed from your computer, except for these items, which Setup did not "
    "install or which could not be removed:\n\n";

std::string Message(const Leftovers& leftovers, const char* keptIn = nullptr,
                    size_t size = MessageSize) {
  std::string text(size, '#');
  leftovers.FinalMessage(text.data(), size, keptIn);
  return text.c_str();
}

}  // namespace

TEST(ClosingMessage, SaysTavloIsGoneWhenNothingStayed) {
  EXPECT_EQ(Message(Leftovers()), "Tavlo was successfully removed from your computer.");
}

TEST(ClosingMessage, NamesWhatStayedAndTheFoldersThatHoldIt) {
  Leftovers one;
  one.AddPath((kDest + "\\My notes.txt").c_str());
  EXPECT_EQ(Message(one), kIntro + kDest + "\\My notes.txt\n\nThe folder " + kDest +
                              " still holds them.");

  Leftovers several;
  several.AddPath((kDest + "\\Saves").c_str());
  several.AddPath((kDest + "\\Cardsets\\Mine.png").c_str());
  several.AddPath((kDest + "\\SAVES").c_str());  // the same, in other letters
  several.AddName("HKEY_LOCAL_MACHINE\\Software\\Classes\\Tavlo.Game");
  several.AddPath((kDest + "\\Notes.txt").c_str());
  EXPECT_EQ(several.count(), 4);
  EXPECT_EQ(Message(several), kIntro + kDest + "\\Saves\n" + kDest + "\\Cardsets\\Mine.png\n" +
                                  "HKEY_LOCAL_MACHINE\\Software\\Classes\\Tavlo.Game\n" + kDest +
                                  "\\Notes.txt\n\nThese folders still hold them:\n" + kDest +
                                  "\n" + kDest + "\\Cardsets");
}

// What the user has in a folder that stayed is named like the rest; only what the record
// lists makes the uninstall a failure.
TEST(ClosingMessage, NamesTheUsersItemsButCountsOnlyTheRecordsAsAFailure) {
  Leftovers users;
  users.AddUsersPath((kDest + "\\savegame.sav").c_str());
  users.AddUsersPath((kDest + "\\Screenshots").c_str());
  EXPECT_FALSE(users.anyOfTheRecord());
  EXPECT_EQ(Message(users), kIntro + kDest + "\\savegame.sav\n" + kDest +
                                "\\Screenshots\n\nThe folder " + kDest + " still holds them.");
  Leftovers file, key;
  file.AddUsersPath((kDest + "\\savegame.sav").c_str());
  file.AddPath((kDest + "\\Tavlo.exe").c_str());
  key.AddName("HKEY_LOCAL_MACHINE\\Software\\Classes\\Tavlo.Game");
  EXPECT_TRUE(file.anyOfTheRecord());
  EXPECT_TRUE(key.anyOfTheRecord());
  EXPECT_FALSE(Leftovers().anyOfTheRecord());
}

// When an entry of the record stayed (a file that could not be removed), the uninstaller
// stays with its record, to be run again.
TEST(ClosingMessage, SaysWhereTheUninstallerStaysWhenItDoes) {
  Leftovers stayed;
  stayed.AddPath((kDest + "\\Tavlo.exe").c_str());
  EXPECT_EQ(Message(stayed, kDest.c_str()),
            kIntro + kDest + "\\Tavlo.exe\n\nThe folder " + kDest + " still holds them.\n\n" +
                "The uninstall program stays in " + kDest +
                " with its list of these items: run it again once they are gone.");
}

// A device is named by itself: no folder holds it.
TEST(ClosingMessage, NamesADeviceWithoutAFolder) {
  Leftovers device;
  device.AddName((kDest + "\\NUL").c_str());
  EXPECT_EQ(Message(device), kIntro + kDest + "\\NUL");
}

TEST(ClosingMessage, NamesTheFirstTenItemsAndCountsTheRest) {
  Leftovers many;
  for (int i = 1; i <= 13; ++i) many.AddPath((kDest + "\\File" + std::to_string(i)).c_str());
  std::string text = Message(many);
  EXPECT_NE(text.find("\\File10\n... and 3 more\n\nThe folder " + kDest + " still holds them."),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("File11"), std::string::npos);
}

TEST(ClosingMessage, StaysWithinItsBufferWhateverTheItems) {
  Leftovers long_items;
  std::string path = "C:\\" + std::string(600, 'p');
  for (int i = 0; i < 12; ++i) long_items.AddPath((path + std::to_string(i)).c_str());
  EXPECT_EQ(Message(long_items, nullptr, 64).size(), 63u);
  EXPECT_LT(Message(long_items).size(), MessageSize);
}
