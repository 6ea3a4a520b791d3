#include "tests/flows/starting_points.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/exit_codes.h"
#include "common/product.h"
#include "common/text.h"
#include "tests/flows/setup_run.h"
#include "tests/support/driver.h"
#include "tests/support/earlier_version.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/registry_view.h"
#include "tests/support/system.h"

namespace flows {

const std::string kDefault = "C:\\Program Files\\Tavlo";
const std::string kRoot = "C:\\FlowTest";
const std::string kUpgrade = kRoot + "\\Games\\Tavlo";
const std::string kOther = kRoot + "\\Other";
const std::string kMachineViewUninstallEntry = MachineViewKey(UninstallKey) + "\\" + ProductName;

namespace {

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

}  // namespace

void InstallCompletely() {
  ASSERT_EQ(InstallWithTheWizard(), ExitSuccess);
  ASSERT_TRUE(FileExists(kDefault + "\\Uninstall.dat"));
}

std::string StartName(Start start) {
  switch (start) {
    case Start::Fresh: return "FirstInstall";
    case Start::Reinstall: return "ReinstallOf3_0_57";
    case Start::Upgrade: return "UpgradeOver2_1";
    case Start::OtherDirectory: return "NewDirectoryWhileAnotherIsRegistered";
  }
  return "";
}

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

void Prepare(Start start) {
  MakeDirectories(kOther);
  if (start == Start::Reinstall || start == Start::OtherDirectory) InstallCompletely();
  if (start == Start::Upgrade)
    LayOutVersion21(kUpgrade, HostPath(std::string(PROBES_DIR) + "/probe_2_1.exe"), true);
}

void CleanUp() {
  RemoveInstalledProduct();
  DeleteTree(kRoot);
  RemoveSharedUninstaller();
}

Snapshot TakeSystemSnapshot() {
  Snapshot lines = InstallSnapshot({kDefault, kRoot});
  for (const std::string& line :
       KeySnapshot({std::string(AppPathsKey) + "\\" + ProductExeName,
                    std::string(UninstallKey) + "\\" + ProductName, kMachineViewUninstallEntry},
                   MachineView))
    lines.insert(kMachineViewLine + line);
  return lines;
}

void ExpectFinishedInstall(Start start) {
  const std::string destination = Destination(start);
  UninstallEntries expected =
      start == Start::Upgrade ? UpgradeRecord() : CompleteRecord(destination, true);
  // The program group was there already, the other installation's: not this one's to list.
  if (start == Start::OtherDirectory)
    expected.erase(std::find(expected.begin(), expected.end(),
                             UninstallEntries::value_type{
                                 "FOLDER", SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\Tavlo"}));
  EXPECT_EQ(ReadFileText(destination + "\\Uninstall.dat"), UninstallDat(expected));
  // A file kept aside lies beside its place under a temporary name of the system's,
  // TavXXXX.TMP.
  for (const std::string& line : TakeSystemSnapshot()) {
    const std::string path = PathOf(line);
    const std::string name = path.substr(path.rfind('\\') + 1);
    bool keptAside = name.size() > 7 && StartsWithNoCase(name.c_str(), "Tav") &&
                     EqualsNoCase(name.c_str() + name.size() - 4, ".tmp");
    EXPECT_FALSE(keptAside) << "left aside: " << line;
  }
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

void ExpectNothingStarted() {
  for (const char* launched : {"TavloGame", "Notepad"}) {
    HWND window = driver::WaitForWindow(launched, nullptr, driver::AnyProcess, 300);
    EXPECT_EQ(window, nullptr) << launched << " was started";
    if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
  }
}

}  // namespace flows
