// The built Uninstall.exe over small installations laid out by hand, as Setup leaves them:
// what it keeps, the file in use, bad records, entries it must pass over, links, and keys
// another installation has taken over.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/exit_codes.h"
#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "recovery/single_run.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/host_path.h"
#include "tests/support/kill_at_call.h"
#include "tests/support/links.h"
#include "tests/support/program_run.h"
#include "tests/support/snapshot.h"
#include "tests/support/system.h"
#include "tests/support/uninstall_driver.h"
#include "uninstall/ids.h"
#include "uninstall/messages.h"

namespace {

const std::string kRoot = "C:\\UninstallTest";
const std::string kDir = kRoot + "\\Tavlo";
const std::string kVictims = "C:\\UninstallVictims";  // what no uninstall may touch
const std::string kProgram = kDir + "\\Uninstall.exe";
const std::string kIntro =
    "Tavlo was removed from your computer, except for these items, which Setup did not "
    "install or which could not be removed:\n\n";

const char* const kFiles[] = {"Tavlo.exe", "Cardsets\\Classic.png", "Cardsets\\Dutch.png",
                              "ReadMe.txt", "Uninstall.exe", "Uninstall.dat"};
// The built uninstaller outside the installation: started with /D=, it removes the
// installation in place, as the temporary copy does, in a process a test can start as its
// debugger.
const std::string kRunner = kRoot + "\\Runner\\Uninstall.exe";

// The record of the small installation, with extra entries before its folders.
UninstallEntries Record(const UninstallEntries& extra = {}) {
  UninstallEntries entries = {{"APPNAME", "Tavlo"}};
  for (const char* name : kFiles) entries.push_back({"FILE", kDir + "\\" + name});
  entries.insert(entries.end(), extra.begin(), extra.end());
  entries.push_back({"FOLDER", kDir});
  entries.push_back({"FOLDER", kDir + "\\Cardsets"});
  entries.push_back({"APPKEY", "Tavlo.exe"});
  entries.push_back({"UNINSTKEY", "Tavlo"});
  return entries;
}

void SetValue(const char* parent, const char* sub, const char* name, const std::string& value) {
  RegKey parentKey, key;
  ASSERT_TRUE(parentKey.Create(HKEY_LOCAL_MACHINE, parent));
  ASSERT_TRUE(key.Create(parentKey.get(), sub));
  key.SetText(name, value.c_str());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The call that opens the last of paths (CreateFileA), once each path before it was opened,
// in this order: the removal opens each item for deletion before it deletes it.
CallToKillAt OpeningAfter(std::vector<std::string> paths) {
  auto seen = std::make_shared<size_t>(0);
  return {"kernel32.dll", "CreateFileA", 0, [paths, seen](const std::string& path) {
            if (*seen < paths.size() && EqualsNoCase(path.c_str(), paths[*seen].c_str())) ++*seen;
            return *seen == paths.size();
          }};
}

// The run's claim, held by this test as another run would hold it, and a handle to it that
// a process started by the test inherits.
class HeldClaim {
 public:
  HeldClaim() {
    HANDLE inheritable = nullptr;
    if (claim_.Take() && DuplicateHandle(GetCurrentProcess(), claim_.get(), GetCurrentProcess(),
                                         &inheritable, 0, TRUE, DUPLICATE_SAME_ACCESS))
      handed_.Reset(inheritable);
  }
  bool held() const { return handed_.valid(); }
  HANDLE handed() const { return handed_.get(); }

 private:
  RunClaim claim_;
  Handle handed_;
};

std::string Number(HANDLE handle) { return std::to_string(reinterpret_cast<uintptr_t>(handle)); }

class Uninstaller : public testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    // Links first: a tree deleted through one would take the target's contents with it.
    RemoveLink(kDir + "\\Linked");
    RemoveLink(kDir);
    DeleteTree(kRoot);
    DeleteTree(SpecialFolder(CSIDL_PROGRAMS) + "\\TavloTest");
    DeleteTree(kVictims);
    DeleteKey(AppPathsKey, "Tavlo.exe");
    DeleteKey(UninstallKey, "Tavlo");
    for (const char* name : {"TavloTest.Game", "TavloTest.Other"}) {
      DeleteKey(("Software\\Classes\\" + std::string(name) + "\\shell\\open").c_str(), "command");
      DeleteKey(("Software\\Classes\\" + std::string(name) + "\\shell").c_str(), "open");
      DeleteKey(("Software\\Classes\\" + std::string(name)).c_str(), "shell");
      DeleteKey(("Software\\Classes\\" + std::string(name)).c_str(), "DefaultIcon");
      DeleteKey("Software\\Classes", name);
    }
  }

  // The files of kFiles (the game and the uninstaller the built ones), this record, and
  // the App Paths and Uninstall entries pointing into kDir.
  static void Install(const UninstallEntries& record) {
    MakeDirectories(kDir + "\\Cardsets");
    for (const char* name : kFiles) WriteFileText(kDir + "\\" + name, name);
    ASSERT_TRUE(CopyFileA(StandinPath("Tavlo.exe").c_str(), (kDir + "\\Tavlo.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(HostPath(UNINSTALL_EXE_PATH).c_str(), kProgram.c_str(), FALSE));
    WriteFileText(kDir + "\\Uninstall.dat", UninstallDat(record));
    SetValue(AppPathsKey, "Tavlo.exe", nullptr, kDir + "\\Tavlo.exe");
    SetValue(UninstallKey, "Tavlo", "UninstallString", "\"" + kProgram + "\"");
  }

  // Starts the uninstaller like a user and answers Yes; the question about a file in use
  // that follows, or null.
  static HWND UntilAFileInUse(const ProgramRun& first) {
    if (!uninstall::ConfirmRemoval(first.id())) return nullptr;
    return driver::WaitForDialog(uninstall::Caption, IDRETRY, driver::AnyProcess);
  }

  static int RemoveSilently() {
    ProgramRun first(kProgram, "/S", kDir);
    return first.WaitForExit();
  }

  static void PlaceRunner() {
    MakeDirectories(kRoot + "\\Runner");
    ASSERT_TRUE(CopyFileA(HostPath(UNINSTALL_EXE_PATH).c_str(), kRunner.c_str(), FALSE));
  }

  // Nothing of the installation is left.
  static void ExpectAllGone() {
    EXPECT_FALSE(Exists(kDir));
    EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
    EXPECT_FALSE(KeyExists(UninstallKey, "Tavlo"));
  }
};

}  // namespace

// What the user made in the installation's folders was never the uninstall's to remove: it
// stays, with the folders that hold it, and is named, but the uninstall has done all it was
// to do and says so by its exit code (a deployment tool would otherwise report a failure,
// and find no entry to try again with).
TEST_F(Uninstaller, KeepsWhatTheUserMadeInTheFolderNamesItAndSucceeds) {
  auto makeTheUsers = [] {
    WriteFileText(kDir + "\\My notes.txt", "mine");
    MakeDirectories(kDir + "\\Saves");
    WriteFileText(kDir + "\\Saves\\game1.sav", "mine too");
    MakeDirectories(kDir + "\\Screenshots");  // empty
    WriteFileText(kDir + "\\Cardsets\\Mine.png", "my own card set");
  };
  auto expectTheUsersAndNothingElse = [] {
    EXPECT_EQ(ReadFileText(kDir + "\\My notes.txt"), "mine");
    EXPECT_EQ(ReadFileText(kDir + "\\Saves\\game1.sav"), "mine too");
    EXPECT_TRUE(DirectoryExists(kDir + "\\Screenshots"));
    EXPECT_EQ(ReadFileText(kDir + "\\Cardsets\\Mine.png"), "my own card set");
    for (const char* name : kFiles) EXPECT_FALSE(Exists(kDir + "\\" + name)) << name;
    EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
    EXPECT_FALSE(KeyExists(UninstallKey, "Tavlo"));
  };
  Install(Record());
  makeTheUsers();
  std::string message = uninstall::RemoveLikeAUser(kProgram, kDir);
  EXPECT_EQ(message.rfind(kIntro, 0), 0u) << message;
  for (const char* item : {"\\My notes.txt", "\\Saves\n", "\\Screenshots\n", "\\Cardsets\\Mine.png"})
    EXPECT_NE(message.find("\n" + kDir + item), std::string::npos) << item << "\n" << message;
  EXPECT_NE(message.find("\n\nThese folders still hold them:\n" + kDir + "\\Cardsets\n" + kDir),
            std::string::npos)
      << message;
  EXPECT_EQ(message.find("The uninstall program stays"), std::string::npos) << message;
  expectTheUsersAndNothingElse();

  // Silently the same, told by the exit code, and the log names each of them.
  DeleteTree(kDir);
  Install(Record());
  makeTheUsers();
  const std::string log = kRoot + "\\uninstall.log";
  ProgramRun silent(kProgram, "/S /LOG=" + log, kDir);
  EXPECT_EQ(silent.WaitForExit(), ExitSuccess);
  expectTheUsersAndNothingElse();
  const std::string text = ReadFileText(log);
  for (const char* item : {"\\My notes.txt", "\\Saves", "\\Screenshots", "\\Cardsets\\Mine.png"})
    EXPECT_NE(text.find("\r\nNot removed, not installed by Setup: " + kDir + item + "\r\n"),
              std::string::npos)
        << item << "\n" << text;
  EXPECT_NE(text.find("\r\nExit code 0: removed\r\n"), std::string::npos) << text;
}

TEST_F(Uninstaller, WaitsForTheRunningGameWhenAskedToRetry) {
  Install(Record());
  ProgramRun game(kDir + "\\Tavlo.exe", "", kDir);
  HWND gameWindow = driver::WaitForWindow("TavloGame", "Tavlo 3.0.57", game.id());
  ASSERT_NE(gameWindow, nullptr);
  ProgramRun first(kProgram, "", kDir);
  HWND inUse = UntilAFileInUse(first);
  ASSERT_NE(inUse, nullptr);
  EXPECT_NE(driver::ControlText(inUse, IDC_UNINSTALL_TEXT).find("\n" + kDir + "\\Tavlo.exe\n"),
            std::string::npos);
  driver::Press(inUse, IDRETRY);  // still running: asked again
  ASSERT_TRUE(driver::WaitForClose(inUse));
  inUse = driver::WaitForDialog(uninstall::Caption, IDRETRY, driver::AnyProcess);
  ASSERT_NE(inUse, nullptr);
  PostMessageA(gameWindow, WM_CLOSE, 0, 0);
  EXPECT_EQ(game.WaitForExit(), 0);
  driver::Press(inUse, IDRETRY);
  EXPECT_EQ(uninstall::CloseMessage(), RemovedText);
  ExpectAllGone();
}

// Cancel, or a silent run, stops at the file in use: what was removed before it is gone,
// and the record lists exactly what is still there, so that a later uninstall finishes.
// Every entry not reached stays, in the form it was written in: here a file recorded by its
// short name, which a later run understands and removes.
TEST_F(Uninstaller, StoppedAtAFileInUseItLeavesARecordOfWhatIsStillThere) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "cancelled");
    MakeDirectories(kDir);
    WriteFileText(kDir + "\\Saved game notes.txt", "made by a run");
    char shortName[MAX_PATH] = "";
    GetShortPathNameA((kDir + "\\Saved game notes.txt").c_str(), shortName, sizeof shortName);
    Install(Record({{"FILE", kDir + "\\Gone before.txt"},
                    {"FILE", "relative.txt"},
                    {"FILE", shortName}}));
    {
      Handle held(CreateFileA((kDir + "\\Cardsets\\Dutch.png").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held.valid());
      if (silent) {
        EXPECT_EQ(RemoveSilently(), ExitFailed);
      } else {
        ProgramRun first(kProgram, "", kDir);
        HWND inUse = UntilAFileInUse(first);
        ASSERT_NE(inUse, nullptr);
        driver::Press(inUse, IDCANCEL);
        EXPECT_EQ(uninstall::CloseMessage(), CancelledText);
      }
    }
    EXPECT_FALSE(Exists(kDir + "\\Tavlo.exe"));
    EXPECT_FALSE(Exists(kDir + "\\Cardsets\\Classic.png"));
    EXPECT_EQ(ReadFileText(kDir + "\\Uninstall.dat"),
              UninstallDat({{"APPNAME", "Tavlo"},
                            {"FILE", kDir + "\\Cardsets\\Dutch.png"},
                            {"FILE", kDir + "\\ReadMe.txt"},
                            {"FILE", kDir + "\\Uninstall.exe"},
                            {"FILE", kDir + "\\Uninstall.dat"},
                            {"FILE", shortName},
                            {"FOLDER", kDir},
                            {"FOLDER", kDir + "\\Cardsets"},
                            {"APPKEY", "Tavlo.exe"},
                            {"UNINSTKEY", "Tavlo"}}));
    EXPECT_EQ(RemoveSilently(), ExitSuccess);
    ExpectAllGone();
  }
}

TEST_F(Uninstaller, RemovesNothingOnTheWordOfABadRecord) {
  const std::string whole = UninstallDat(Record());
  const struct {
    const char* what;
    const char* record;  // null: no record
    const char* message;
  } cases[] = {
      {"no record", nullptr, RecordUnreadableText},
      {"an empty record", "", RecordDamagedText},
      {"a record cut short", "cut", RecordDamagedText},
      {"another root", "<?xml version=\"1.0\"?>\r\n<TAVLO>\r\n  <VERSION>201</VERSION>\r\n</TAVLO>\r\n",
       RecordDamagedText},
      // Laid out as Setup writes a record: only the product's name is wrong.
      {"another product's",
       "<?xml version=\"1.0\"?>\r\n<UNINSTALL>\r\n  <APPNAME>Pellow</APPNAME>\r\n"
       "  <FILE>C:\\UninstallTest\\Tavlo\\Tavlo.exe</FILE>\r\n</UNINSTALL>\r\n",
       RecordDamagedText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Install(Record());
    std::string record = c.record == nullptr ? "" : c.record;
    if (record == "cut") record = whole.substr(0, whole.size() / 2);
    if (c.record == nullptr) DeleteFileA((kDir + "\\Uninstall.dat").c_str());
    else WriteFileText(kDir + "\\Uninstall.dat", record);
    Snapshot before = FileSnapshot({kDir});
    EXPECT_EQ(RemoveSilently(), ExitDamagedRecord);
    ProgramRun first(kProgram, "", kDir);
    HWND message = driver::WaitForDialog(uninstall::Caption, IDOK, first.id());
    ASSERT_NE(message, nullptr);  // from the first process: no question, no copy
    char expected[MessageSize];
    snprintf(expected, sizeof expected, c.message, (kDir + "\\Uninstall.dat").c_str());
    EXPECT_EQ(driver::ControlText(message, IDC_UNINSTALL_TEXT), expected);
    driver::Press(message, IDOK);
    EXPECT_EQ(first.WaitForExit(), ExitDamagedRecord);
    EXPECT_EQ(FileSnapshot({kDir}), before);
    EXPECT_TRUE(KeyExists(AppPathsKey, "Tavlo.exe"));
    EXPECT_TRUE(KeyExists(UninstallKey, "Tavlo"));
    DeleteTree(kDir);
  }
}

// The temporary copy, handed a directory without a record, says so, deletes nothing, and
// still goes itself.
TEST_F(Uninstaller, ACopyHandedADirectoryWithoutARecordSaysSo) {
  MakeDirectories(kRoot + "\\Copy");
  MakeDirectories(kRoot + "\\Empty");
  WriteFileText(kRoot + "\\Empty\\Tavlo.exe", "not recorded");
  const std::string copy = kRoot + "\\Copy\\Uninstall.exe";
  ASSERT_TRUE(CopyFileA(HostPath(UNINSTALL_EXE_PATH).c_str(), copy.c_str(), FALSE));
  HeldClaim claim;
  ASSERT_TRUE(claim.held());
  ProgramRun run(copy, "/COPY=" + Number(claim.handed()) + " /D=" + kRoot + "\\Empty",
                 kRoot + "\\Copy", claim.handed());
  HWND message = driver::WaitForDialog(uninstall::Caption, IDOK, run.id());
  ASSERT_NE(message, nullptr);
  char expected[MessageSize];
  snprintf(expected, sizeof expected, RecordUnreadableText,
           (kRoot + "\\Empty\\Uninstall.dat").c_str());
  EXPECT_EQ(driver::ControlText(message, IDC_UNINSTALL_TEXT), expected);
  driver::Press(message, IDOK);
  EXPECT_EQ(run.WaitForExit(), ExitDamagedRecord);
  EXPECT_EQ(ReadFileText(kRoot + "\\Empty\\Tavlo.exe"), "not recorded");
  std::vector<std::string> pending = PendingDeletions();
  EXPECT_TRUE(!Exists(copy) || std::find(pending.begin(), pending.end(), copy) != pending.end());
}

// Entries no installation may hold are passed over without harm: relative paths, paths out
// of the installation or reaching out of it, over-long ones, duplicates in other forms, a
// folder listed as a file. What such an entry names and is there counts as left over: it
// is named and the exit code says so; but no later run could remove it either, so it holds
// nothing back, and the rest, the uninstaller with its Uninstall key included, goes.
TEST_F(Uninstaller, RemovesOnlyWhatTheRecordMayName) {
  const std::string outside = kDir + "\\..\\..\\UninstallVictims\\Tavlo.exe";
  const UninstallEntries record = Record({
      {"FILE", kVictims + "\\Victim.txt"},
      {"FILE", outside},
      {"FILE", "\\UninstallVictims\\relative.txt"},  // on the current drive
      {"FILE", "Tavlo.exe"},
      {"FILE", kDir + "\\" + std::string(300, 'x')},
      {"FILE", "c:\\uninstallTEST\\tavlo\\CARDSETS\\classic.PNG"},
      {"file", kDir + "\\Tavlo.exe"},
      {"FILE", kDir + "\\Cardsets"},  // a folder: not touched as a file
      {"FOLDER", kVictims},
      {"FOLDER", kRoot},  // made by Setup for the destination
      {"FILE", ""},
      {"CLASSKEY", "TavloTest.Other"}});
  MakeDirectories(kVictims);
  for (const char* name : {"Victim.txt", "Tavlo.exe", "relative.txt"})
    WriteFileText(kVictims + "\\" + name, "not Tavlo's");
  auto expectVictimsAsTheyWere = [] {
    for (const char* name : {"Victim.txt", "Tavlo.exe", "relative.txt"})
      EXPECT_EQ(ReadFileText(kVictims + "\\" + name), "not Tavlo's") << name;
    EXPECT_TRUE(KeyExists("Software\\Classes", "TavloTest.Other"));
  };
  SetValue("Software\\Classes", "TavloTest.Other", nullptr, "another program's");

  Install(record);
  std::string message = uninstall::RemoveLikeAUser(kProgram, kDir);
  EXPECT_EQ(message.rfind(kIntro, 0), 0u) << message;
  for (const std::string& item : {kVictims + "\\Victim.txt", kVictims + "\\Tavlo.exe", kVictims})
    EXPECT_NE(message.find("\n" + item + "\n"), std::string::npos) << item << "\n" << message;
  EXPECT_EQ(message.find("The uninstall program stays"), std::string::npos) << message;
  expectVictimsAsTheyWere();
  EXPECT_FALSE(Exists(kRoot));
  ExpectAllGone();

  // Silently the same, told by the exit code.
  Install(record);
  EXPECT_EQ(RemoveSilently(), ExitFailed);
  expectVictimsAsTheyWere();
  EXPECT_FALSE(Exists(kRoot));
  ExpectAllGone();
}

// Another installation in another directory may have registered the product since: its
// entries stay. A file class goes only when it points into this installation.
TEST_F(Uninstaller, DeletesOnlyTheKeysThatStillBelongToThisInstallation) {
  Install(Record({{"CLASSKEY", "TavloTest.Game"}, {"CLASSKEY", "TavloTest.Other"}}));
  SetValue(AppPathsKey, "Tavlo.exe", nullptr, "D:\\Elsewhere\\Tavlo.exe");
  SetValue(UninstallKey, "Tavlo", "UninstallString", "\"D:\\Elsewhere\\Uninstall.exe\"");
  SetValue("Software\\Classes\\TavloTest.Game\\shell\\open", "command", nullptr,
           "\"" + kDir + "\\Tavlo.exe\" \"%1\"");
  SetValue("Software\\Classes\\TavloTest.Other", "DefaultIcon", nullptr, "D:\\Elsewhere\\Tavlo.exe,0");
  EXPECT_EQ(RemoveSilently(), ExitSuccess);
  EXPECT_FALSE(Exists(kDir));
  EXPECT_EQ(RegistryText(AppPathsKey, "Tavlo.exe", nullptr), "D:\\Elsewhere\\Tavlo.exe");
  EXPECT_EQ(RegistryText(UninstallKey, "Tavlo", "UninstallString"), "\"D:\\Elsewhere\\Uninstall.exe\"");
  EXPECT_FALSE(KeyExists("Software\\Classes", "TavloTest.Game"));
  EXPECT_TRUE(KeyExists("Software\\Classes", "TavloTest.Other"));
}

// Wine shows a Unix link to a folder as a reparse point, as Windows shows a junction (a link
// to a file it shows as the file itself, so that case is not tried here).
TEST_F(Uninstaller, RemovesNothingThroughALinkedFolder) {
  MakeDirectories(kVictims + "\\Empty");
  WriteFileText(kVictims + "\\Victim.png", "not Tavlo's");
  Install(Record({{"FILE", kDir + "\\Linked\\Victim.png"},
                  {"FOLDER", kDir + "\\Linked"},
                  {"FOLDER", kDir + "\\Linked\\Empty"}}));
  if (!MakeLink(kDir + "\\Linked", "../../UninstallVictims"))
    GTEST_SKIP() << "the link is made with the Unix ln through Wine's drive Z:";
  EXPECT_EQ(RemoveSilently(), ExitFailed);
  EXPECT_EQ(ReadFileText(kVictims + "\\Victim.png"), "not Tavlo's");
  EXPECT_TRUE(DirectoryExists(kVictims + "\\Empty"));
  EXPECT_TRUE(Exists(kDir + "\\Linked"));
  EXPECT_FALSE(Exists(kDir + "\\Tavlo.exe"));
  EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
}

// A record entry that names a device (NUL, COM1) is never opened: it is left over and
// named, by itself and not as something a folder still holds, and it stops neither the
// removal of the rest nor, since it is always there, the uninstaller's own: otherwise such
// a record could never be removed.
TEST_F(Uninstaller, PassesOverADeviceNameAndCountsItLeftOver) {
  const UninstallEntries record = Record({{"FILE", kDir + "\\NUL"},
                                          {"FILE", kDir + "\\nul .txt"},
                                          {"FILE", kDir + "\\Saves\\com1.txt"}});
  Install(record);
  std::string message = uninstall::RemoveLikeAUser(kProgram, kDir);
  EXPECT_NE(message.find("\n" + kDir + "\\NUL\n"), std::string::npos) << message;
  EXPECT_NE(message.find("\n" + kDir + "\\nul .txt\n"), std::string::npos) << message;
  EXPECT_NE(message.find("\n" + kDir + "\\Saves\\com1.txt"), std::string::npos) << message;
  EXPECT_EQ(message.find("still hold"), std::string::npos) << message;
  ExpectAllGone();

  Install(record);
  EXPECT_EQ(RemoveSilently(), ExitFailed);
  ExpectAllGone();
}

// A shortcut in the Programs or desktop folders goes only while it starts something in the
// installation: one of the same name that another program put there since stays, and so
// does the folder that holds it. Neither is this installation's any more: the uninstall
// succeeds.
TEST_F(Uninstaller, RemovesOnlyTheShortcutsThatStartTheInstallation) {
  const std::string group = SpecialFolder(CSIDL_PROGRAMS) + "\\TavloTest";
  MakeDirectories(group);
  {
    ComInit com;
    ASSERT_TRUE(WriteLink(group + "\\Tavlo.lnk", kDir + "\\Tavlo.exe"));
    ASSERT_TRUE(WriteLink(group + "\\ReadMe.lnk", "C:\\windows\\notepad.exe"));
  }
  Install(Record({{"FILE", group + "\\Tavlo.lnk"},
                  {"FILE", group + "\\ReadMe.lnk"},
                  {"FOLDER", group}}));
  EXPECT_EQ(RemoveSilently(), ExitSuccess);
  EXPECT_FALSE(Exists(group + "\\Tavlo.lnk"));
  EXPECT_TRUE(Exists(group + "\\ReadMe.lnk"));
  ExpectAllGone();
}

// The installation folder swapped for a link to another while the removal works in it
// leads nowhere: what the removal still meets lies elsewhere now, and stays. A watcher of
// the Linux side, where no Windows rule holds the folder in place, swaps it the moment the
// first file in it is deleted; the other folder holds files of the same names.
TEST_F(Uninstaller, RemovesNothingThroughTheInstallationFolderSwappedForALink) {
  UninstallEntries many;
  for (int i = 0; i < 300; ++i)
    many.push_back({"FILE", kDir + "\\File" + std::to_string(i) + ".txt"});
  Install(Record(many));
  MakeDirectories(kVictims);
  for (const auto& entry : many) {
    const std::string name = entry.second.substr(kDir.size());
    WriteFileText(kDir + name, "Tavlo's");
    WriteFileText(kVictims + name, "not Tavlo's");
  }
  const Snapshot victims = FileSnapshot({kVictims});
  const std::string watching = kRoot + "\\watching";
  std::string arguments;
  for (const std::string& argument :
       {std::string(SWAP_WATCHER_PATH), LinuxPath(kDir), LinuxPath(kVictims), LinuxPath(watching)})
    arguments += "\"" + argument + "\" ";
  ProgramRun watcher("Z:\\usr\\bin\\python3", arguments);
  for (int wait = 0; wait < 200 && !Exists(watching); ++wait) Sleep(50);
  if (!Exists(watching)) GTEST_SKIP() << "no watcher: Python 3 on the Linux side, through drive Z:";
  int code = RemoveSilently();
  EXPECT_EQ(Differences(victims, FileSnapshot({kVictims})), "");
  if (!FileExists(kDir + ".swapped\\File299.txt"))
    GTEST_SKIP() << "the watcher swapped the folder only after the removal was done with it";
  EXPECT_EQ(code, ExitFailed);  // what it could no longer reach is left over
}

// The codes a deployment tool reads, and the log it keeps: a bad command line and a log that
// cannot be written change nothing; a removal's log runs from the first process's first line
// to the copy's exit code.
TEST_F(Uninstaller, EndsWithTheCodeOfWhatHappenedAndLogsIt) {
  Install(Record());
  const Snapshot before = FileSnapshot({kRoot});
  for (const auto& [arguments, code] :
       {std::pair<std::string, int>{"/S /X", ExitBadCommandLine},
        {"/S /WAIT=x", ExitBadCommandLine},
        {"/S /LOG=", ExitBadCommandLine},
        {"/S /LOG=" + kRoot + "\\None\\u.log", ExitLogFailure},
        {"/S /LOG=\"" + kRoot + "\\no such folder\\deeper\\u.log\"", ExitLogFailure}}) {
    ProgramRun run(kProgram, arguments, kDir);
    EXPECT_EQ(run.WaitForExit(), code) << arguments;
  }
  EXPECT_EQ(FileSnapshot({kRoot}), before);
  EXPECT_TRUE(KeyExists(AppPathsKey, "Tavlo.exe"));

  ProgramRun first(kProgram, "", kDir);
  HWND question = driver::WaitForDialog(uninstall::Caption, IDNO, first.id());
  ASSERT_NE(question, nullptr);
  driver::Press(question, IDNO);
  EXPECT_EQ(first.WaitForExit(), ExitUserCancelled);
  EXPECT_EQ(FileSnapshot({kRoot}), before);

  // A log named relative to the current directory is the same file for the copy, which runs
  // in another.
  for (const bool relative : {false, true}) {
    const std::string log = kRoot + (relative ? "\\relative.log" : "\\Uninstall log.txt");
    const std::string arguments = relative ? "/S /LOG=relative.log" : "/S \"/LOG=" + log + "\"";
    Install(Record());
    ProgramRun run(kProgram, arguments, relative ? kRoot : kDir);
    EXPECT_EQ(run.WaitForExit(), ExitSuccess) << arguments;
    ExpectAllGone();
    std::string text = ReadFileText(log);
    EXPECT_EQ(text.rfind("Tavlo Uninstaller 3.0.57\r\nCommand line: " + arguments + "\r\n", 0),
              0u) << text;
    EXPECT_NE(text.find("\r\nTavlo Uninstaller (temporary copy) 3.0.57\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nRemoved: " + kDir + "\\Tavlo.exe\r\n"), std::string::npos) << text;
    const std::string last = "\r\nExit code 0: removed\r\n";
    EXPECT_EQ(text.size() - text.rfind(last), last.size()) << text;
  }
}

// The entry in the list of programs goes before what it starts, and only with it: an
// Uninstall key that cannot be deleted keeps the uninstaller, its record and their folder,
// so that the entry still uninstalls, once the key may go.
TEST_F(Uninstaller, AnUninstallKeyThatCannotBeDeletedKeepsTheUninstallerItStarts) {
  Install(Record());
  ASSERT_TRUE(RestrictKey(UninstallKey, "Tavlo", KEY_READ));
  EXPECT_EQ(RemoveSilently(), ExitFailed);
  {
    RegKey uninstallKey, entry;  // which the test may only read too
    char command[MAX_PATH] = "";
    EXPECT_TRUE(uninstallKey.OpenForReading(HKEY_LOCAL_MACHINE, UninstallKey) &&
                entry.OpenForReading(uninstallKey.get(), "Tavlo") &&
                entry.GetText("UninstallString", command, sizeof command));
    EXPECT_EQ(command, "\"" + kProgram + "\"");
  }
  EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
  EXPECT_EQ(FolderNames(kDir), (std::vector<std::string>{"Uninstall.dat", "Uninstall.exe"}));
  EXPECT_EQ(ReadFileText(kDir + "\\Uninstall.dat"),
            UninstallDat({{"APPNAME", "Tavlo"},
                          {"FILE", kProgram},
                          {"FILE", kDir + "\\Uninstall.dat"},
                          {"FOLDER", kDir},
                          {"UNINSTKEY", "Tavlo"}}));
  UnrestrictKey(UninstallKey, "Tavlo");
  EXPECT_EQ(uninstall::RunCommand(RegistryText(UninstallKey, "Tavlo", "UninstallString") + " /S"),
            ExitSuccess);
  ExpectAllGone();
}

// Ended at any point, as Task Manager or a power cut ends it, an uninstall leaves a log with
// a line for each item it removed and none for the others, and no entry in the list of
// programs that cannot uninstall: the Uninstall key goes before the uninstaller and its
// record, so while it is there they are too, and the entry finishes the job; once it is
// gone, nothing is left but the uninstaller's own file, record or folder, and that
// uninstaller, where it is left, finishes the job too.
struct KillPoint {
  const char* name;
  CallToKillAt (*call)();
};

class KilledUninstall : public Uninstaller, public testing::WithParamInterface<KillPoint> {};

TEST_P(KilledUninstall, LeavesALogOfWhatWentAndNoEntryThatCannotUninstall) {
  Install(Record());
  PlaceRunner();
  const std::string log = kRoot + "\\killed.log";
  {
    KillAtCall kill(kRunner, "/S /LOG=" + log + " /D=" + kDir, GetParam().call());
    ASSERT_NE(kill.WaitForStart(), 0u);
    ASSERT_TRUE(kill.WaitForKill()) << "the removal ended before the call";
  }
  const std::string text = ReadFileText(log);
  std::vector<std::pair<std::string, bool>> items;  // as the log names it; whether it is gone
  for (const char* name : kFiles) items.push_back({kDir + "\\" + name, !Exists(kDir + "\\" + name)});
  for (const std::string& folder : {kDir + "\\Cardsets", kDir}) items.push_back({folder, !Exists(folder)});
  items.push_back({"Tavlo.exe", !KeyExists(AppPathsKey, "Tavlo.exe")});
  items.push_back({"Tavlo", !KeyExists(UninstallKey, "Tavlo")});
  for (const auto& [item, gone] : items)
    EXPECT_EQ(text.find("\r\nRemoved: " + item + "\r\n") != std::string::npos, gone)
        << item << (gone ? " is gone" : " is there") << "\n" << text;
  EXPECT_NE(text.find("\r\nRemoved: " + kDir + "\\Tavlo.exe\r\n"), std::string::npos)
      << "killed before its first file";

  if (KeyExists(UninstallKey, "Tavlo")) {
    EXPECT_EQ(uninstall::RunCommand(RegistryText(UninstallKey, "Tavlo", "UninstallString") + " /S"),
              ExitSuccess);
    ExpectAllGone();
    return;
  }
  for (const std::string& line : FileSnapshot({kRoot}, {kRoot + "\\Runner"})) {
    const std::string path = PathOf(line);
    EXPECT_TRUE(path == kRoot || path == log || path == kRoot + "\\Runner" || path == kDir ||
                path == kProgram || path == kDir + "\\Uninstall.dat")
        << "left with no entry: " << line;
  }
  EXPECT_FALSE(KeyExists(AppPathsKey, "Tavlo.exe"));
  if (Exists(kProgram)) {
    EXPECT_EQ(RemoveSilently(), ExitSuccess);
    ExpectAllGone();
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, KilledUninstall,
    testing::Values(
        KillPoint{"AmidTheFiles", [] { return OpeningAfter({kDir + "\\ReadMe.txt"}); }},
        KillPoint{"AtTheUninstallKey",
                  [] {
                    return CallToKillAt{"advapi32.dll", "RegDeleteKeyA", 1,
                                        [](const std::string& key) { return key == "Tavlo"; }};
                  }},
        KillPoint{"AtTheUninstaller", [] { return OpeningAfter({kProgram}); }},
        // Read once at the start, then opened for deletion.
        KillPoint{"AtTheRecord",
                  [] { return OpeningAfter({kDir + "\\Uninstall.dat", kDir + "\\Uninstall.dat"}); }},
        KillPoint{"AtTheFolder",
                  [] {
                    return OpeningAfter(
                        {kDir + "\\Uninstall.dat", kDir + "\\Uninstall.dat", kDir});
                  }}),
    [](const testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.name); });

// /COPY makes the temporary copy only of a process that holds the run's claim, handed to it
// by the uninstall that made it: it then skips the claim and the recovery, which that
// uninstall took care of. Anyone else's /COPY is a start like any other: while another run
// holds the claim it ends with 1618 and changes nothing, whatever handle it names or
// inherits; otherwise it takes the claim, and removes the installation in place but not its
// own file.
TEST_F(Uninstaller, IsTheTemporaryCopyOnlyWhenItHoldsTheClaimHandedToIt) {
  Install(Record());
  PlaceRunner();
  const Snapshot before = FileSnapshot({kRoot});
  {
    HeldClaim claim;  // another run, or the first process of this uninstall
    ASSERT_TRUE(claim.held());
    // Mutexes of other names: another one in the global namespace, and the claim's name in
    // the session's own, where anyone may make one.
    Handle other(CreateMutexA(nullptr, FALSE, "Global\\Quindle Software Tavlo Setup run 2"));
    Handle local(CreateMutexA(nullptr, FALSE, "Quindle Software Tavlo Setup run"));
    ASSERT_TRUE(other.valid() && local.valid());
    for (HANDLE handle : {other.get(), local.get()})
      ASSERT_TRUE(SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT));
    const struct {
      const char* what;
      std::string copy;
      HANDLE inherited;
    } refused[] = {
        {"no handle", "/COPY", nullptr},
        {"the number of the claim's handle, not inherited", "/COPY=" + Number(claim.handed()),
         nullptr},
        {"another mutex", "/COPY=" + Number(other.get()), other.get()},
        {"a mutex of the claim's name in the session's namespace", "/COPY=" + Number(local.get()),
         local.get()},
    };
    for (const auto& c : refused) {
      SCOPED_TRACE(c.what);
      ProgramRun run(kRunner, "/S " + c.copy + " /D=" + kDir, kRoot, c.inherited);
      EXPECT_EQ(run.WaitForExit(), ExitAlreadyRunning);
    }
    EXPECT_EQ(FileSnapshot({kRoot}), before);
    EXPECT_TRUE(KeyExists(UninstallKey, "Tavlo"));

    // Handed the claim, it is the copy: it removes the installation, then its own file.
    ProgramRun copy(kRunner, "/S /COPY=" + Number(claim.handed()) + " /D=" + kDir, kRoot,
                    claim.handed());
    EXPECT_EQ(copy.WaitForExit(), ExitSuccess);
    ExpectAllGone();
    std::vector<std::string> pending = PendingDeletions();
    EXPECT_TRUE(!Exists(kRunner) ||
                std::find(pending.begin(), pending.end(), kRunner) != pending.end());
  }
  // Once nobody holds the claim, anyone's /COPY takes it, and is no copy: its file stays.
  DeleteTree(kRoot);
  Install(Record());
  PlaceRunner();
  ProgramRun run(kRunner, "/S /COPY /D=" + kDir, kRoot);
  EXPECT_EQ(run.WaitForExit(), ExitSuccess);
  ExpectAllGone();
  EXPECT_TRUE(Exists(kRunner));
}
