// Setup.exe run from a folder where someone left DLLs named like system ones, as a Downloads
// folder may hold. Windows looks for a DLL that is no KnownDLL in the program's own folder
// first; under Wine the override "native, then builtin" gives the same order of search.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/exit_codes.h"
#include "common/owners.h"
#include "tests/flows/setup_run.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/wizard_driver.h"

namespace {

const std::string kFolder = "C:\\PlantTest";

// Wine's own order of search, for programs named Setup.exe, while the owner lives: native
// DLLs before builtin ones, as Windows searches for a DLL that is no KnownDLL. Set in the
// registry, since a Wine program starts another with its own Linux environment, not with
// the Windows one of the program that starts it.
class WindowsDllSearch {
 public:
  WindowsDllSearch() {
    RegKey program, overrides;
    EXPECT_TRUE(program.Create(HKEY_CURRENT_USER, kKey) &&
                overrides.Create(program.get(), "DllOverrides") &&
                overrides.SetText("version", "native,builtin") &&
                overrides.SetText("comctl32", "native,builtin"));
  }
  WindowsDllSearch(const WindowsDllSearch&) = delete;
  WindowsDllSearch& operator=(const WindowsDllSearch&) = delete;
  ~WindowsDllSearch() { RegDeleteTreeA(HKEY_CURRENT_USER, kKey); }

 private:
  static constexpr const char* kKey = "Software\\Wine\\AppDefaults\\Setup.exe";
};

// Whether the module loaded in this process imports dll.
bool Imports(const char* module, const char* dll) {
  auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleA(module));
  if (base == nullptr) return false;
  auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return false;
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry)
    if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) == 0) return true;
  return false;
}

class PlantedDll : public testing::Test {
 protected:
  void SetUp() override { DeleteTree(kFolder); }
  void TearDown() override { DeleteTree(kFolder); }

  // Copies Setup.exe into a folder of its own with a DLL named dll beside it, runs it there
  // with the DLL search of Windows, walks the wizard to its last page and cancels. True
  // when the planted DLL was loaded.
  static bool LoadedBesideSetup(const char* dll) {
    MakeDirectories(kFolder);
    std::string setup = kFolder + "\\Setup.exe", planted = kFolder + "\\" + dll;
    EXPECT_TRUE(CopyFileA(HostPath(SETUP_EXE_PATH).c_str(), setup.c_str(), FALSE));
    EXPECT_TRUE(CopyFileA(HostPath(PLANTED_DLL_PATH).c_str(), planted.c_str(), FALSE));
    {
      WindowsDllSearch search;
      SetupRun run("", setup);
      HWND sheet = wizard::WaitForSheet(run.id());
      EXPECT_NE(sheet, nullptr) << "no wizard";
      if (sheet != nullptr) {
        EXPECT_TRUE(wizard::WalkToReady(sheet, [](int) {}));
        wizard::CancelAndExit(sheet, run.id());
      }
      EXPECT_EQ(run.WaitForExit(), ExitUserCancelled);
    }
    return FileExists(planted + ".loaded");
  }
};

}  // namespace

TEST_F(PlantedDll, AComctl32BesideSetupIsNotLoaded) {
  EXPECT_FALSE(LoadedBesideSetup("comctl32.dll"));
}

TEST_F(PlantedDll, AVersionDllBesideSetupIsNotLoaded) {
  if (Imports("user32.dll", "version.dll"))
    GTEST_SKIP() << "this system's own user32.dll imports version.dll (Wine's does, Windows' "
                    "does not), so a version.dll beside any program is loaded before the "
                    "program runs";
  EXPECT_FALSE(LoadedBesideSetup("version.dll"));
}
