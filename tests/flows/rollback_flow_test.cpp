// Runs of the real Setup.exe that do not finish, driven like a user: cancelled at the first
// file, in the middle of the payload and during the shortcuts, or stopped by a failure (a
// file that cannot be written, the registry refusing the Uninstall key, Uninstall.dat that
// cannot be written). From each starting point the machine must be left exactly as it was,
// and nothing started. And finished runs from the same starting points give what they always
// gave.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/exit_codes.h"
#include "common/owners.h"
#include "common/product.h"
#include "tests/flows/setup_run.h"
#include "tests/support/driver.h"
#include "tests/support/earlier_version.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/registry_view.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"
#include "tests/support/wizard_driver.h"

namespace {

const std::string kDefault = "C:\\Program Files\\Tavlo";
const std::string kRoot = "C:\\FlowTest";
const std::string kUpgrade = kRoot + "\\Games\\Tavlo";  // where version 2.1 is
const std::string kOther = kRoot + "\\Other";            // picked with Browse
constexpr const char* kBackupKey = "TavloFlowBackup";

enum class Start { Fresh, Reinstall, Upgrade, OtherDirectory };

std::string TestName(const testing::TestParamInfo<Start>& info) {
  switch (info.param) {
    case Start::Fresh: return "FirstInstall";
    case Start::Reinstall: return "ReinstallOf3_0_57";
    case Start::Upgrade: return "UpgradeOver2_1";
    case Start::OtherDirectory: return "NewDirectoryWhileAnotherIsRegistered";
  }
  return "";
}

// Where the run installs from each starting point.
std::string Destination(Start start) {
  switch (start) {
    case Start::Upgrade: return kUpgrade;
    case Start::OtherDirectory: return kOther + "\\Tavlo";
    default: return kDefault;
  }
}

wizard::Choices ChoicesFor(Start start) {
  wizard::Choices choices;
  if (start == Start::OtherDirectory) {
    choices.browseTo = kOther;
    choices.otherDirectoryWarning = true;
  }
  return choices;
}

// Runs Setup.exe through the wizard to a finished install at the default place, without
// launches: the earlier installation of the re-install rows.
void InstallCompletely() {
  ASSERT_EQ(InstallWithTheWizard(), ExitSuccess);
  ASSERT_TRUE(FileExists(kDefault + "\\Uninstall.dat"));
}

void Prepare(Start start) {
  MakeDirectories(kOther);
  if (start == Start::Reinstall || start == Start::OtherDirectory) InstallCompletely();
  if (start == Start::Upgrade)
    LayOutVersion21(kUpgrade, HostPath(std::string(PROBES_DIR) + "/probe_2_1.exe"), true);
}

const std::string kUninstallEntry = std::string(UninstallKey) + "\\" + ProductName;
// The product's Uninstall entry as 64-bit Windows' own tools see it: under WoW64 in the
// 32-bit view, below Software\Wow6432Node.
const std::string kMachineViewUninstallEntry = MachineViewKey(UninstallKey) + "\\" + ProductName;
constexpr const char* kMachineViewLine = "machine's view: ";

// What a run may touch: the files of both destinations, the program group, the desktop and
// the maker's folder, and both registry entries: as the program sees them, and as the
// machine's own tools do, where a 32-bit program's Uninstall entry lies apart from a 64-bit
// one's.
Snapshot TakeSystemSnapshot() {
  Snapshot lines = InstallSnapshot({kDefault, kRoot});
  for (const std::string& line :
       KeySnapshot({std::string(AppPathsKey) + "\\" + ProductExeName, kUninstallEntry,
                    kMachineViewUninstallEntry},
                   MachineView))
    lines.insert(kMachineViewLine + line);
  return lines;
}

// A file held open without sharing by this test, as another program can: it can be neither
// moved nor replaced. A path with no file gets a folder of its name instead, which no file
// can take the place of either.
class Unwritable {
 public:
  explicit Unwritable(const std::string& path) {
    if (FileExists(path)) {
      file_.Reset(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      EXPECT_TRUE(file_.valid());
    } else {
      MakeDirectories(path);
    }
  }
  // A file another program holds, as opposed to a folder in the way.
  bool held() const { return file_.valid(); }

 private:
  Handle file_;
};

// The Uninstall key moved away for as long as the owner lives: the registry refuses the
// product's entry.
class UninstallKeyAway {
 public:
  UninstallKeyAway() {
    EXPECT_TRUE(software_.Open(HKEY_LOCAL_MACHINE, "Software"));
    EXPECT_TRUE(backup_.Create(software_.get(), kBackupKey));
    EXPECT_EQ(RegCopyTreeA(HKEY_LOCAL_MACHINE, UninstallKey, backup_.get()), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, UninstallKey), ERROR_SUCCESS);
  }
  ~UninstallKeyAway() {
    RegKey restored;
    if (restored.Create(HKEY_LOCAL_MACHINE, UninstallKey))
      RegCopyTreeA(backup_.get(), nullptr, restored.get());
    backup_.Close();
    RegDeleteTreeA(software_.get(), kBackupKey);
    RegDeleteKeyA(software_.get(), kBackupKey);
  }

 private:
  RegKey software_, backup_;
};

enum class Stop { CancelFirstFile, CancelMidPayload, CancelShortcuts, FileFails, RegistryFails,
                  RecordFails };

struct Interruption {
  const char* name;
  Stop stop;
  const char* cancelAt;     // the status the Cancel waits for
  const char* errorPrefix;  // the error box's text begins so
};

const Interruption kInterruptions[] = {
    // Any file: the driver reads the status only when the install serves its queue, and a
    // small first file can be done before it looks.
    {"Cancel at the first file the user sees copied", Stop::CancelFirstFile, "Copying ", nullptr},
    {"Cancel in the middle of the payload", Stop::CancelMidPayload, "Copying Sounds\\", nullptr},
    {"Cancel during the shortcuts", Stop::CancelShortcuts, "Creating icons", nullptr},
    {"a file that cannot be written", Stop::FileFails, nullptr, "Can't create file "},
    {"the registry refusing the Uninstall key", Stop::RegistryFails, nullptr,
     "Error while updating the Registry"},
    {"Uninstall.dat that cannot be written", Stop::RecordFails, nullptr, "Can't create file "},
};

class RollbackFlow : public testing::TestWithParam<Start> {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    RemoveInstalledProduct();
    DeleteTree(kRoot);
    RemoveSharedUninstaller();
  }

  // Runs Setup.exe from the starting point to Finish, interrupted as told; returns the texts
  // of the error boxes it showed. The run must end with exitCode.
  static std::vector<std::string> RunInterrupted(Start start, const Interruption& stop,
                                                 int exitCode) {
    SetupRun setup;
    HWND sheet = wizard::WaitForSheet(setup.id());
    EXPECT_NE(sheet, nullptr);
    std::vector<std::string> boxes;
    if (sheet == nullptr) return boxes;
    std::thread user = stop.cancelAt != nullptr
                           ? driver::CancelInstallWhenStatus(stop.cancelAt, setup.id())
                           : driver::AnswerErrorBoxes(boxes, 1, setup.id());
    wizard::WalkToFinish(sheet, setup.id(), ChoicesFor(start));
    user.join();
    EXPECT_EQ(setup.WaitForExit(), exitCode);
    return boxes;
  }
};

// Nothing the install would open: neither the game nor the readme.
void ExpectNothingStarted() {
  for (const char* launched : {"TavloGame", "Notepad"}) {
    HWND window = driver::WaitForWindow(launched, nullptr, driver::AnyProcess, 300);
    EXPECT_EQ(window, nullptr) << launched << " was started";
    if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
  }
}

}  // namespace

TEST_P(RollbackFlow, ARunThatDoesNotFinishLeavesTheMachineAsItWas) {
  const Start start = GetParam();
  for (const Interruption& stop : kInterruptions) {
    SCOPED_TRACE(stop.name);
    Prepare(start);
    const std::string destination = Destination(start);
    std::unique_ptr<Unwritable> unwritable;
    std::unique_ptr<UninstallKeyAway> keyAway;
    if (stop.stop == Stop::FileFails)
      unwritable = std::make_unique<Unwritable>(destination + "\\English.chm");
    if (stop.stop == Stop::RecordFails)
      unwritable = std::make_unique<Unwritable>(destination + "\\Uninstall.dat");
    if (stop.stop == Stop::RegistryFails) keyAway = std::make_unique<UninstallKeyAway>();
    const Snapshot before = TakeSystemSnapshot();
    // The earlier installation's entry, which the rollback must give back, is where the
    // machine's tools look for it.
    if ((start == Start::Reinstall || start == Start::OtherDirectory) && !keyAway) {
      EXPECT_EQ(before.count(kMachineViewLine + kMachineViewUninstallEntry + "\\"), 1u);
    }
    // A cancel says so; a file another program holds is told from any other failure.
    const int exitCode = stop.cancelAt != nullptr            ? ExitUserCancelled
                         : unwritable && unwritable->held() ? ExitFileInUse
                                                            : ExitFailed;

    std::vector<std::string> boxes = RunInterrupted(start, stop, exitCode);

    if (stop.errorPrefix != nullptr) {
      EXPECT_EQ(boxes.size(), 1u);
      if (!boxes.empty()) {
        EXPECT_EQ(boxes[0].rfind(stop.errorPrefix, 0), 0u) << boxes[0];
      }
      if (stop.stop == Stop::RecordFails && !boxes.empty()) {
        EXPECT_EQ(boxes[0], "Can't create file " + destination +
                                "\\Uninstall.dat\n\nInstallation will be terminated.");
      }
    }
    EXPECT_EQ(Differences(before, TakeSystemSnapshot()), "");
    ExpectNothingStarted();
    unwritable.reset();
    keyAway.reset();
    Clean();
  }
}

// Version 2.1's record, as LayOutVersion21 writes it, first; then the run's entries not in
// it, grouped by tag.
UninstallEntries UpgradeRecord() {
  UninstallEntries merged;
  UninstallEntries all = {{"APPNAME", "Tavlo"},
                          {"FILE", kUpgrade + "\\Tavlo.exe"},
                          {"FILE", kUpgrade + "\\BOING.WAV"},
                          {"FOLDER", kUpgrade},
                          {"APPKEY", "Tavlo.exe"}};
  for (const auto& entry : CompleteRecord(kUpgrade, true)) all.push_back(entry);
  for (const char* tag : {"APPNAME", "FILE", "FOLDER", "APPKEY", "UNINSTKEY"})
    for (const auto& entry : all)
      if (entry.first == tag && std::find(merged.begin(), merged.end(), entry) == merged.end())
        merged.push_back(entry);
  return merged;
}

// A finished run from each starting point writes the record it always wrote, leaves nothing
// it kept aside, and on an upgrade tidies up after 2.1 as before.
TEST_P(RollbackFlow, AFinishedRunGivesWhatItAlwaysGave) {
  const Start start = GetParam();
  Prepare(start);
  ASSERT_EQ(InstallWithTheWizard(ChoicesFor(start)), ExitSuccess);
  const std::string destination = Destination(start);
  UninstallEntries expected =
      start == Start::Upgrade ? UpgradeRecord() : CompleteRecord(destination, true);
  // The program group was there already, the other installation's: not this one's to list.
  if (start == Start::OtherDirectory)
    expected.erase(std::find(expected.begin(), expected.end(),
                             UninstallEntries::value_type{
                                 "FOLDER", SpecialFolder(CSIDL_PROGRAMS) + "\\Tavlo"}));
  EXPECT_EQ(ReadFileText(destination + "\\Uninstall.dat"), UninstallDat(expected));
  for (const std::string& line : TakeSystemSnapshot())
    EXPECT_EQ(line.find("\\Tav"), line.find("\\Tavlo")) << "left aside: " << line;
  if (start != Start::Upgrade) return;
  for (const char* name : {"BOING.WAV", "MEEPMEEP.WAV", "OK.WAV", "RINGIN.WAV",
                           "Cardsets\\Classic.bmp"})
    EXPECT_FALSE(FileExists(kUpgrade + "\\" + name)) << name;
  EXPECT_EQ(ReadFileText(kUpgrade + "\\Fran\xE7" "ais (v2.1).qlf"), "french");
  EXPECT_EQ(ReadFileText(kUpgrade + "\\Brazilian Portuguese (v2.1).qlf"), "brazilian");
  EXPECT_EQ(ReadFileText(kUpgrade + "\\Tavlo.dat"),
            "<?xml version=\"1.0\"?>\r\n<TAVLO>\r\n  <VERSION>201</VERSION>\r\n</TAVLO>\r\n");
  EXPECT_FALSE(DirectoryExists(MakerCommonFolder));
}

INSTANTIATE_TEST_SUITE_P(EveryStart, RollbackFlow,
                         testing::Values(Start::Fresh, Start::Reinstall, Start::Upgrade,
                                         Start::OtherDirectory),
                         TestName);
