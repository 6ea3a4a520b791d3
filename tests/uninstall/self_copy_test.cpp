// The uninstaller's temporary copy on its way from the first process to its start: the
// folder it lies in, its file held against others, and a program someone put in its place,
// which never runs.
#include "uninstall/self_copy.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/owners.h"
#include "common/text.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/system.h"

namespace {

const std::string kRoot = "C:\\SelfCopyTest";
const std::string kProgram = kRoot + "\\Uninstall.exe";
const std::string kPlanted = kRoot + "\\Planted.exe";

std::string SystemTemp() {
  char windows[MAX_PATH] = "";
  GetSystemWindowsDirectoryA(windows, sizeof windows);
  return std::string(windows) + "\\Temp";
}

// Whether the program at path ran, asked once its process has ended: it leaves path.ran
// beside itself, first thing.
bool Ran(const std::string& path) { return FileExists(path + ".ran"); }

class TemporaryCopy : public testing::Test {
 protected:
  void SetUp() override {
    Clean();
    MakeDirectories(kRoot);
    ASSERT_TRUE(CopyFileA(HostPath(UNINSTALL_EXE_PATH).c_str(), kProgram.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(HostPath(PLANTED_COPY_PATH).c_str(), kPlanted.c_str(), FALSE));
  }
  void TearDown() override { Clean(); }
  static void Clean() {
    DeleteTree(kRoot);
    DeleteTree(SystemTemp() + "\\TavloCopyTestReference");
  }
};

}  // namespace

// With administrator rights, which every program has under Wine, the copy's folder lies in
// the system's temporary folder, where users may make folders of their own but not rename
// or delete another's, and only administrators and SYSTEM may write to it. Read back, its
// DACL is that of a folder made with those permissions, not what its parent passes on.
TEST_F(TemporaryCopy, LiesInAFolderOnlyAdministratorsMayChange) {
  TempCopy copy;
  ASSERT_TRUE(copy.Create(kProgram.c_str()));
  EXPECT_TRUE(StartsWithNoCase(copy.folder(), (SystemTemp() + "\\TavloUninstall").c_str()))
      << copy.folder();
  EXPECT_EQ(ReadFileText(copy.program()), ReadFileText(kProgram));
  SecurityDescriptor adminsOnly(CopyFolderPermissions);
  ASSERT_TRUE(adminsOnly.ok());
  const std::string reference = kRoot + "\\AdminsOnly";
  const std::string inherited = SystemTemp() + "\\TavloCopyTestReference";
  ASSERT_TRUE(CreateDirectoryA(reference.c_str(), adminsOnly.attributes()));
  ASSERT_TRUE(CreateDirectoryA(inherited.c_str(), nullptr));
  EXPECT_EQ(DaclOf(copy.folder()), DaclOf(reference));
  EXPECT_NE(DaclOf(copy.folder()), DaclOf(inherited));
  if (!UnderWine()) {
    EXPECT_EQ(DaclOf(copy.folder()), "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
  }
}

// From its creation until the copy runs, nobody may write to its file, delete it or rename
// it; Windows also keeps the folder it lies in from being renamed, which Wine does not (the
// next test takes that up).
TEST_F(TemporaryCopy, HoldsItsFileAgainstWritesAndDeletesUntilItRuns) {
  TempCopy copy;
  ASSERT_TRUE(copy.Create(kProgram.c_str()));
  const std::string program = copy.program();
  Handle writer(CreateFileA(program.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer.valid());
  EXPECT_FALSE(DeleteFileA(program.c_str()));
  EXPECT_FALSE(MoveFileA(program.c_str(), (program + ".moved").c_str()));
  EXPECT_EQ(ReadFileText(program), ReadFileText(kProgram));
}

// A program put in place of the copy made (here by renaming the folder away and making a
// new one of its name, as Wine allows while the file is held) is ended before any of it
// runs. The same program, made the copy itself, does run: the test would see it.
TEST_F(TemporaryCopy, NeverRunsAProgramPutInPlaceOfTheCopyMade) {
  {
    TempCopy planted;
    ASSERT_TRUE(planted.Create(kPlanted.c_str()));
    ASSERT_TRUE(planted.Start(kRoot.c_str(), true, "", nullptr));
    planted.Wait();
    EXPECT_TRUE(Ran(planted.program()));
    DeleteFileA((std::string(planted.program()) + ".ran").c_str());
  }
  TempCopy copy;
  ASSERT_TRUE(copy.Create(kProgram.c_str()));
  const std::string folder = copy.folder(), program = copy.program();
  if (!MoveFileA(folder.c_str(), (folder + ".away").c_str()))
    GTEST_SKIP() << "the system keeps the folder of a held file in place, as Windows does";
  MakeDirectories(folder);
  ASSERT_TRUE(CopyFileA(kPlanted.c_str(), program.c_str(), FALSE));
  // Ended before it was let go of: it never ran, now or later.
  EXPECT_FALSE(copy.Start(kRoot.c_str(), true, "", nullptr));
  EXPECT_FALSE(Ran(program));
  DeleteTree(folder);
  DeleteTree(folder + ".away");
}
