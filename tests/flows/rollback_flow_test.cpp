// Runs of the real Setup.exe that do not finish, driven like a user: cancelled at the first
// file, in the middle of the payload and during the shortcuts, or stopped by a failure (a
// file that cannot be written, the registry refusing the Uninstall key, Uninstall.dat that
// cannot be written). From each starting point the machine must be left exactly as it was,
// and nothing started. And finished runs from the same starting points give what they always
// gave.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/exit_codes.h"
#include "common/owners.h"
#include "common/product.h"
#include "tests/flows/setup_run.h"
#include "tests/flows/starting_points.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/snapshot.h"
#include "tests/support/wizard_driver.h"

namespace {

using flows::ChoicesFor;
using flows::Destination;
using flows::Prepare;
using flows::Start;
using flows::TakeSystemSnapshot;

constexpr const char* kBackupKey = "TavloFlowBackup";

std::string TestName(const testing::TestParamInfo<Start>& info) {
  return flows::StartName(info.param);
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
  void SetUp() override { flows::CleanUp(); }
  void TearDown() override { flows::CleanUp(); }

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
      EXPECT_EQ(before.count(flows::kMachineViewLine + flows::kMachineViewUninstallEntry + "\\"),
                1u);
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
    flows::ExpectNothingStarted();
    unwritable.reset();
    keyAway.reset();
    flows::CleanUp();
  }
}

// A finished run from each starting point writes the record it always wrote, leaves nothing
// it kept aside, and on an upgrade tidies up after 2.1 as before.
TEST_P(RollbackFlow, AFinishedRunGivesWhatItAlwaysGave) {
  const Start start = GetParam();
  Prepare(start);
  ASSERT_EQ(InstallWithTheWizard(ChoicesFor(start)), ExitSuccess);
  flows::ExpectFinishedInstall(start);
}

INSTANTIATE_TEST_SUITE_P(EveryStart, RollbackFlow,
                         testing::Values(Start::Fresh, Start::Reinstall, Start::Upgrade,
                                         Start::OtherDirectory),
                         TestName);
