// Extraction of payload rows into real folders, with the real progress window and log.
#include "setup/install/extract.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/owners.h"
#include "common/text.h"
#include "resources/ids.h"
#include "setup/install/install_folder.h"
#include "setup/state.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/install_fixture.h"
#include "tests/support/system.h"

namespace {

const std::string kRoot = "C:\\ExtractTest";

int RowOf(const char* name) {
  for (int row = 0; row < FileTableCount; ++row)
    if (std::string(FileTable[row].name) == name) return row;
  return -1;
}

class Extraction : public InstallFixture {
 protected:
  Extraction() : InstallFixture(kRoot) {}
};

}  // namespace

TEST_F(Extraction, CreatesMissingFoldersOutermostFirstAndRecordsBeforeWriting) {
  const std::string dest = kRoot + "\\Games\\Tavlo";
  StartRun();
  int row = RowOf("Cardsets\\Dutch.png");
  ASSERT_TRUE(ExtractFile(nullptr, dest.c_str(), row));
  EXPECT_EQ(ReadFileText(dest + "\\Cardsets\\Dutch.png"), ReadFileText(StandinPath("Cardsets\\Dutch.png")));
  // C:\ExtractTest could be created, so the walk went no further up.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"FOLDER " + kRoot,
                                               "FOLDER " + kRoot + "\\Games", "FOLDER " + dest,
                                               "FOLDER " + dest + "\\Cardsets",
                                               "FILE " + dest + "\\Cardsets\\Dutch.png"}));
  EXPECT_EQ(progress_->bytesDone, FileTable[row].size);
  EXPECT_EQ(std::string(driver::ControlText(progress_->window, IDC_PROGRESS_STATUS)),
            "Copying Cardsets\\Dutch.png...");
}

TEST_F(Extraction, WritesEveryCatalogueFileByteForByte) {
  CopyText(setupState.destinationDir, (kRoot + "\\All").c_str());
  StartRun();
  int32_t bytes = 0;
  for (int row = 0; row < FileTableCount; ++row) {
    if (!(FileTable[row].flags & FlagsWithPayload)) continue;
    SCOPED_TRACE(FileTable[row].name);
    ASSERT_TRUE(InstallFile(nullptr, row));
    bytes += FileTable[row].size;
    EXPECT_EQ(ReadFileText(kRoot + "\\All\\" + FileTable[row].name), ReadFileText(StandinPath(FileTable[row].name)));
  }
  EXPECT_EQ(progress_->bytesDone, bytes);
}

// An existing file is replaced whole; it is only kept aside until the run ends, so that a
// rollback brings it back and a commit leaves nothing of it.
TEST_F(Extraction, ReplacesAnExistingFileAndKeepsItUntilTheRunEnds) {
  const std::string earlier(10000, 'x');
  for (bool finished : {false, true}) {
    SCOPED_TRACE(finished ? "committed" : "rolled back");
    MakeDirectories(kRoot);
    ASSERT_TRUE(WriteFileText(kRoot + "\\ReadMe.txt", earlier));
    StartRun();
    ASSERT_TRUE(ExtractFile(nullptr, kRoot.c_str(), RowOf("ReadMe.txt")));
    EXPECT_EQ(ReadFileText(kRoot + "\\ReadMe.txt"), ReadFileText(StandinPath("ReadMe.txt")));
    if (finished) {
      log_->journal.Commit();
      EXPECT_EQ(FolderNames(kRoot), std::vector<std::string>{"ReadMe.txt"});
    } else {
      log_->Rollback();
      EXPECT_EQ(ReadFileText(kRoot + "\\ReadMe.txt"), earlier);
      EXPECT_EQ(FolderNames(kRoot), std::vector<std::string>{"ReadMe.txt"});
    }
    EndRun();
    DeleteTree(kRoot);
  }
}

// A folder the user chose, already there, is not the run's: nothing records it, so that the
// uninstaller leaves it, and a rollback does not remove it, unlike the folder the run made
// in it.
TEST_F(Extraction, AFolderThatWasThereIsNotTheWalksAndOutlivesARollback) {
  const std::string dest = kRoot + "\\Chosen";
  MakeDirectories(dest);
  StartRun();
  ASSERT_TRUE(ExtractFile(nullptr, dest.c_str(), RowOf("Cardsets\\Dutch.png")));
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"FOLDER " + dest + "\\Cardsets",
                                                  "FILE " + dest + "\\Cardsets\\Dutch.png"}));
  log_->Rollback();
  EXPECT_TRUE(DirectoryExists(dest));
  EXPECT_EQ(FolderNames(dest), std::vector<std::string>{});
}

TEST_F(Extraction, AFileOfWholePiecesEndsWithoutAnEmptyPiece) {
  MakeDirectories(kRoot);
  StartRun();
  FileEntry entry = {"Whole.bin", 30001, 300, 3072, FlagInstall, nullptr};
  ASSERT_TRUE(ExtractEntry(nullptr, kRoot.c_str(), entry));
  std::string expected;
  for (int i = 0; i < 3072; ++i) expected += char(i * 7 % 251);
  EXPECT_EQ(ReadFileText(kRoot + "\\Whole.bin"), expected);
  EXPECT_EQ(progress_->bytesDone, 3072);
}

TEST_F(Extraction, ReportsEachFailureWithItsOwnMessage) {
  // A folder of the target's name: the file cannot be opened although its folder exists.
  // (A read-only file would not do: Wine running as root may write it all the same.)
  MakeDirectories(kRoot + "\\Locked\\ReadMe.txt");
  const std::string closing = "\n\nInstallation will be terminated.";
  const struct {
    const char* directory;
    FileEntry entry;
    const char* message;
  } cases[] = {
      {"Locked", {"ReadMe.txt", 10006, FileTable[6].compressedSize, 3723, FlagInstall, nullptr},
       "Can't create file C:\\ExtractTest\\Locked\\ReadMe.txt"},
      {"Damaged", {"Damaged.bin", 30002, 300, 3072, FlagInstall, nullptr}, "Decompression error"},
      {"Short", {"Short.bin", 30003, 150, 3072, FlagInstall, nullptr}, "Decompression error"},
      {"Missing", {"Missing.bin", 30099, 300, 3072, FlagInstall, nullptr}, "Decompression error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    const std::string dir = kRoot + "\\" + c.directory;
    MakeDirectories(dir);
    StartRun();
    std::vector<std::string> boxes;
    std::thread answer = driver::AnswerErrorBoxes(boxes);
    EXPECT_FALSE(ExtractEntry(nullptr, dir.c_str(), c.entry));
    answer.join();
    EXPECT_EQ(boxes, std::vector<std::string>{c.message + closing});
    EndRun();
  }
}

// A folder of the target's name is no file to keep aside: refused before anything is made,
// and no folder of the path, all there before, is recorded.
TEST_F(Extraction, ARefusedTargetCreatesAndRecordsNothing) {
  MakeDirectories(kRoot + "\\ReadMe.txt");
  StartRun();
  std::vector<std::string> boxes;
  std::thread answer = driver::AnswerErrorBoxes(boxes);
  EXPECT_FALSE(ExtractFile(nullptr, kRoot.c_str(), RowOf("ReadMe.txt")));
  answer.join();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Recorded(), std::vector<std::string>{});
}

// A Cancel confirmed while the first piece is reported stops the copy after that piece: the
// partial file is closed and recorded, so that the rollback can delete it.
TEST_F(Extraction, ACancelStopsAfterTheCurrentPieceAndReturnsTrue) {
  MakeDirectories(kRoot);
  StartRun();
  // Pressed before the copy starts, handled by the copy's first report of progress.
  driver::Press(progress_->window, IDC_PROGRESS_CANCEL);
  std::thread confirm([] {
    HWND question = driver::WaitForDialog("Tavlo Installation", IDC_CONFIRM_CANCEL_TEXT);
    if (question != nullptr) driver::Press(question, IDC_WARNING_OTHER);  // Exit Setup
  });
  int row = RowOf("Tavlo.exe");
  EXPECT_TRUE(ExtractFile(nullptr, kRoot.c_str(), row));
  confirm.join();
  EXPECT_TRUE(setupState.cancelRequested);
  std::string written = ReadFileText(kRoot + "\\Tavlo.exe");
  EXPECT_EQ(written.size(), 1024u);
  EXPECT_EQ(written, ReadFileText(StandinPath("Tavlo.exe")).substr(0, 1024));
  EXPECT_EQ(Recorded().back(), "FILE " + kRoot + "\\Tavlo.exe");
}

// The destination Setup makes outside Program Files, and each folder it makes above it,
// takes Program Files' permissions, not its parent's; one that was there keeps its own, and
// one below Program Files inherits.
// Each is read back from the system and set against a folder made beside it, with that
// descriptor or with none.
TEST_F(Extraction, GivesTheDestinationItMakesOutsideProgramFilesTheirPermissions) {
  const int row = RowOf("ReadMe.txt");
  SecurityDescriptor programFiles(ProgramFilesPermissions);
  ASSERT_TRUE(programFiles.ok());
  MakeDirectories(kRoot);
  const std::string withPermissions = kRoot + "\\With", inherited = kRoot + "\\Inherited";
  ASSERT_TRUE(CreateDirectoryA(withPermissions.c_str(), programFiles.attributes()));
  ASSERT_TRUE(CreateDirectoryA(inherited.c_str(), nullptr));
  ASSERT_NE(DaclOf(withPermissions), DaclOf(inherited)) << "the check would tell nothing";
  if (!UnderWine()) {
    EXPECT_EQ(DaclOf(withPermissions),
              "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)");
  }

  const std::string made = kRoot + "\\Games\\Tavlo";
  CopyText(setupState.destinationDir, made.c_str());
  StartRun();
  ASSERT_TRUE(InstallFile(nullptr, row));
  EXPECT_EQ(DaclOf(made), DaclOf(withPermissions));
  // The folder made above it as well: renamed, it would let another destination in.
  EXPECT_EQ(DaclOf(kRoot + "\\Games"), DaclOf(withPermissions));

  const std::string existing = kRoot + "\\Existing";
  MakeDirectories(existing);
  const std::string before = DaclOf(existing);
  CopyText(setupState.destinationDir, existing.c_str());
  ASSERT_TRUE(InstallFile(nullptr, row));
  EXPECT_EQ(DaclOf(existing), before);

  char programFilesPath[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programFilesPath, CSIDL_PROGRAM_FILES, FALSE));
  const std::string below = std::string(programFilesPath) + "\\TavloExtractTest";
  const std::string beside = std::string(programFilesPath) + "\\TavloExtractReference";
  DeleteTree(below);
  DeleteTree(beside);
  ASSERT_TRUE(CreateDirectoryA(beside.c_str(), nullptr));
  CopyText(setupState.destinationDir, below.c_str());
  EXPECT_TRUE(InstallFile(nullptr, row));
  EXPECT_EQ(DaclOf(below), DaclOf(beside));
  EXPECT_NE(DaclOf(below), DaclOf(withPermissions));
  DeleteTree(below);
  DeleteTree(beside);
}
