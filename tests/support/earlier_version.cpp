#include "tests/support/earlier_version.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "common/owners.h"
#include "common/product.h"
#include "setup/catalogue.h"
#include "tests/support/files.h"
#include "tests/support/system.h"

void LayOutVersion21(const std::string& directory, const std::string& game, bool registered) {
  MakeDirectories(directory + "\\Cardsets");
  for (const char* name : {"BOING.WAV", "MEEPMEEP.WAV", "OK.WAV", "RINGIN.WAV", "Tavlo.dat"})
    WriteFileText(directory + "\\" + name, std::string("2.1 ") + name);
  for (int row = 0; row < LegacyTableCount; ++row) {
    const std::string name = LegacyTable[row].name;
    if (name.rfind("Cardsets\\", 0) == 0) WriteFileText(directory + "\\" + name, "bitmap " + name);
  }
  WriteFileText(directory + "\\" + French21, "french");
  WriteFileText(directory + "\\" + Brazilian21, "brazilian");
  if (game.empty() || !CopyFileA(game.c_str(), (directory + "\\Tavlo.exe").c_str(), FALSE))
    WriteFileText(directory + "\\Tavlo.exe", "2.1");
  WriteFileText(directory + "\\Uninstall.dat",
                UninstallDat({{"APPNAME", "Tavlo"},
                              {"FILE", directory + "\\Tavlo.exe"},
                              {"FILE", directory + "\\BOING.WAV"},
                              {"FOLDER", directory},
                              {"APPKEY", "Tavlo.exe"}}));
  const std::string shared = std::string(MakerCommonFolder) + "\\Uninstall";
  MakeDirectories(shared);
  WriteFileText(shared + "\\Uninstall.exe", "the maker's shared uninstaller");
  if (!registered) return;
  RegKey appPaths, entry;
  appPaths.Create(HKEY_LOCAL_MACHINE, AppPathsKey);
  entry.Create(appPaths.get(), ProductExeName);
  entry.SetText(nullptr, (directory + "\\Tavlo.exe").c_str());
  entry.SetText("Path", directory.c_str());
}

void RegisterEarlierGame(const std::string& directory, const std::string& executable) {
  MakeDirectories(directory);
  std::string game = directory + "\\Tavlo.exe";
  ASSERT_TRUE(CopyFileA(executable.c_str(), game.c_str(), FALSE)) << executable;
  RegKey appPaths, key;
  ASSERT_TRUE(appPaths.Create(HKEY_LOCAL_MACHINE, AppPathsKey));
  ASSERT_TRUE(key.Create(appPaths.get(), ProductExeName));
  ASSERT_TRUE(key.SetText(nullptr, game.c_str()));
}

void RemoveSharedUninstaller() { DeleteTree(MakerCommonFolder); }
