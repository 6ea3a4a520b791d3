// Detection against the real registry and real executables with version resources.
#include "setup/detect.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/owners.h"
#include "common/product.h"
#include "setup/state.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/registry_view.h"
#include "tests/support/system.h"

namespace {

const char* const kTestRoot = "C:\\DetectTest";

std::string Probe(const char* name) {
  return HostPath(std::string(PROBES_DIR) + "/probe_" + name + ".exe");
}

std::string GameStandin() { return StandinPath("Tavlo.exe"); }

// view: this program's registry view (0), or MachineView, where the system keeps App Paths
// in every prefix. The entry goes below the App Paths key opened, which both views share.
void SetAppPathValue(DWORD type, const void* data, DWORD size, REGSAM view = 0) {
  RegKey appPaths, game;
  ASSERT_TRUE(view == 0 ? appPaths.Create(HKEY_LOCAL_MACHINE, AppPathsKey)
                        : appPaths.Open(HKEY_LOCAL_MACHINE, AppPathsKey, KEY_ALL_ACCESS | view));
  ASSERT_TRUE(game.Create(appPaths.get(), "Tavlo.exe"));
  ASSERT_EQ(RegSetValueExA(game.get(), nullptr, 0, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
}

class Detection : public testing::Test {
 protected:
  void SetUp() override {
    ResetSetupState();
    Clean();
  }
  void TearDown() override { Clean(); }
  static void Clean() {
    DeleteKey(AppPathsKey, "Tavlo.exe");
    DeleteKey(AppPathsKey, "Tavlo.exe", MachineView);
    DeleteTree(kTestRoot);
  }
  // Puts a game executable at dir\Tavlo.exe and records it in App Paths, in view.
  static void InstallGame(const std::string& executable, const std::string& dir,
                          REGSAM view = 0) {
    MakeDirectories(dir);
    std::string path = dir + "\\Tavlo.exe";
    ASSERT_TRUE(CopyFileA(executable.c_str(), path.c_str(), FALSE)) << executable;
    SetAppPathValue(REG_SZ, path.c_str(), DWORD(path.size() + 1), view);
  }
};

}  // namespace

TEST_F(Detection, FindsNothingWithoutAnAppPathsEntry) {
  DetectPreviousInstall();
  EXPECT_STREQ(setupState.destinationDir, "C:\\Program Files\\Tavlo");
  EXPECT_STREQ(setupState.installedDir, "");
  EXPECT_EQ(setupState.installedVersionMS, 0u);
  EXPECT_EQ(setupState.installedVersionLS, 0u);
  EXPECT_STREQ(setupState.installedVersionText, "");
  EXPECT_FALSE(setupState.newerInstalled);
  EXPECT_FALSE(setupState.earlierInstalled);
}

TEST_F(Detection, ComparesTheInstalledFileVersionWithTheOneBeingInstalled) {
  const struct {
    std::string executable;
    uint32_t ms, ls;
    const char* text;
    bool newer;
  } cases[] = {
      {Probe("2_1"), 0x00020001, 0, "2.1", false},
      {GameStandin(), 0x00030000, 0x00390000, "3.0.57", false},
      {Probe("3_0_57_1"), 0x00030000, 0x00390001, "3.0.57.1", true},
      {Probe("3_0_58"), 0x00030000, 0x003A0000, "3.0.58", true},
      {Probe("3_1"), 0x00030001, 0, "3.1", true},
      {Probe("0_0_0_1"), 0, 1, "0.0.0.1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ResetSetupState();
    InstallGame(c.executable, "C:\\DetectTest\\Games\\Tavlo");
    DetectPreviousInstall();
    EXPECT_STREQ(setupState.installedDir, "C:\\DetectTest\\Games\\Tavlo");
    EXPECT_STREQ(setupState.destinationDir, "C:\\DetectTest\\Games\\Tavlo");
    EXPECT_EQ(setupState.installedVersionMS, c.ms);
    EXPECT_EQ(setupState.installedVersionLS, c.ls);
    EXPECT_STREQ(setupState.installedVersionText, c.text);
    EXPECT_EQ(setupState.newerInstalled, c.newer);
    EXPECT_EQ(setupState.earlierInstalled, !c.newer);
  }
}

// App Paths may name the game in another form than Setup writes: a short name, or the
// doubled backslash that a Browse to a drive's root gave. The directory is proposed, and
// later recorded, in the one form of every path.
TEST_F(Detection, TakesTheDirectoryInTheOneFormOfEveryPath) {
  const std::string dir = "C:\\DetectTest\\Card Games\\Tavlo Earlier";
  MakeDirectories(dir);
  ASSERT_TRUE(CopyFileA(GameStandin().c_str(), (dir + "\\Tavlo.exe").c_str(), FALSE));
  char shortDir[MAX_PATH];
  ASSERT_GT(GetShortPathNameA(dir.c_str(), shortDir, sizeof shortDir), 0u);
  ASSERT_NE(std::string(shortDir), dir) << "no short name to read back";
  for (const std::string& value :
       {std::string(shortDir) + "\\Tavlo.exe",
        std::string("C:\\\\DetectTest\\Card Games\\\\Tavlo Earlier\\Tavlo.exe"),
        std::string("c:/DetectTest/Card Games/Tavlo Earlier/Tavlo.exe")}) {
    SCOPED_TRACE(value);
    ResetSetupState();
    SetAppPathValue(REG_SZ, value.c_str(), DWORD(value.size() + 1));
    DetectPreviousInstall();
    EXPECT_TRUE(setupState.earlierInstalled);
    EXPECT_STREQ(setupState.installedDir, dir.c_str());
    EXPECT_STREQ(setupState.destinationDir, dir.c_str());
  }
}

TEST_F(Detection, KeepsTheFirst63CharactersOfALongProductVersion) {
  InstallGame(Probe("long_text"), "C:\\DetectTest\\Long");
  DetectPreviousInstall();
  EXPECT_EQ(std::string(setupState.installedVersionText),
            std::string("2.0 special edition for the Dutch card club, printed in 1999 an"));
  EXPECT_TRUE(setupState.earlierInstalled);
}

TEST_F(Detection, AnExecutableWithoutVersionInformationIsNoInstallation) {
  InstallGame(Probe("no_version"), "C:\\DetectTest\\Plain");
  DetectPreviousInstall();
  EXPECT_STREQ(setupState.installedDir, "C:\\DetectTest\\Plain");
  EXPECT_STREQ(setupState.destinationDir, "C:\\Program Files\\Tavlo");
  EXPECT_FALSE(setupState.newerInstalled);
  EXPECT_FALSE(setupState.earlierInstalled);
}

// The version block comes from whatever file App Paths names. One whose fixed part is too
// short or lacks its signature is no version at all, even with a ProductVersion text.
TEST_F(Detection, AVersionBlockWithoutItsFixedPartIsNoVersion) {
  const std::string key("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0", 30);
  const std::string signature("\xBD\x04\xEF\xFE", 4);
  const struct {
    const char* damage;
    void (*apply)(std::string& file, size_t key, size_t signature);
  } cases[] = {
      {"no signature",
       [](std::string& file, size_t, size_t at) { file.replace(at, 4, std::string(4, '\0')); }},
      // The length of the block's value, just before its key.
      {"20 bytes long",
       [](std::string& file, size_t at, size_t) { file.replace(at - 4, 2, std::string("\x14\0", 2)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    ResetSetupState();
    std::string game = ReadFileText(GameStandin());
    size_t keyAt = game.find(key);
    ASSERT_NE(keyAt, std::string::npos);
    size_t signatureAt = game.find(signature, keyAt);
    ASSERT_NE(signatureAt, std::string::npos);
    c.apply(game, keyAt, signatureAt);
    std::string path = std::string(kTestRoot) + "\\Damaged\\Tavlo.exe";
    MakeDirectories(std::string(kTestRoot) + "\\Damaged");
    ASSERT_TRUE(WriteFileText(path, game));
    SetAppPathValue(REG_SZ, path.c_str(), DWORD(path.size() + 1));
    DetectPreviousInstall();
    EXPECT_STREQ(setupState.installedDir, "C:\\DetectTest\\Damaged");
    EXPECT_EQ(setupState.installedVersionMS, 0u);
    EXPECT_STREQ(setupState.installedVersionText, "");
    EXPECT_FALSE(setupState.earlierInstalled || setupState.newerInstalled);
    EXPECT_STREQ(setupState.destinationDir, "C:\\Program Files\\Tavlo");
  }
}

// The registry value is whatever another program stored: it need not end in a terminator,
// nor be of type REG_SZ. The directory must still always be a terminated text.
TEST_F(Detection, ReadsOnlyAppPathValuesThatFitWithATerminator) {
  std::string game = "C:\\DetectTest\\Raw\\Tavlo.exe";
  MakeDirectories("C:\\DetectTest\\Raw");
  ASSERT_TRUE(CopyFileA(Probe("2_1").c_str(), game.c_str(), FALSE));
  SetAppPathValue(REG_BINARY, game.data(), DWORD(game.size()));  // no terminator stored
  DetectPreviousInstall();
  EXPECT_STREQ(setupState.installedDir, "C:\\DetectTest\\Raw");
  EXPECT_TRUE(setupState.earlierInstalled);

  const struct {
    std::string value;
    bool terminated;
    const char* installedDir;
  } cases[] = {
      {"C:\\" + std::string(320, 'a'), true, "C:"},  // 323 characters and the terminator
      {"C:\\" + std::string(321, 'a'), false, ""},      // 324 bytes without a terminator
      {"C:\\" + std::string(400, 'a'), true, ""},       // longer than the buffer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.size());
    ResetSetupState();
    SetAppPathValue(REG_SZ, c.value.c_str(), DWORD(c.value.size() + (c.terminated ? 1 : 0)));
    DetectPreviousInstall();
    EXPECT_STREQ(setupState.installedDir, c.installedDir);
    EXPECT_STREQ(setupState.destinationDir, "C:\\Program Files\\Tavlo");
    EXPECT_FALSE(setupState.earlierInstalled || setupState.newerInstalled);
  }
}

// On 64-bit Windows the program runs under WoW64 and sees the 32-bit registry view, but App
// Paths is one key for both views: an earlier installation is found whether its entry was
// written in the program's view or in the machine's own, as a 64-bit program writes it.
// Elsewhere the two views are one.
TEST_F(Detection, FindsAnInstallationRegisteredInEitherRegistryView) {
  const std::string dir = std::string(kTestRoot) + "\\Tavlo";
  for (REGSAM view : {REGSAM(0), MachineView}) {
    SCOPED_TRACE(view == 0 ? "the program's view" : "the machine's view");
    ResetSetupState();
    InstallGame(GameStandin(), dir, view);
    DetectPreviousInstall();
    EXPECT_STREQ(setupState.installedDir, dir.c_str());
    EXPECT_TRUE(setupState.earlierInstalled);
    Clean();
  }
}

// An entry that an administrator wrote, as a user sees it: readable, not writable. Detection
// only reads, so it still finds the installation.
TEST_F(Detection, FindsAnInstallationWhoseEntryCanOnlyBeRead) {
  const std::string dir = std::string(kTestRoot) + "\\Tavlo";
  InstallGame(GameStandin(), dir);
  ASSERT_TRUE(RestrictKey(AppPathsKey, "Tavlo.exe", KEY_READ));
  RegKey appPaths, game;
  ASSERT_TRUE(appPaths.OpenForReading(HKEY_LOCAL_MACHINE, AppPathsKey));
  ASSERT_FALSE(game.Open(appPaths.get(), "Tavlo.exe"));  // no full access
  DetectPreviousInstall();
  EXPECT_STREQ(setupState.installedDir, dir.c_str());
  EXPECT_TRUE(setupState.earlierInstalled);
}
