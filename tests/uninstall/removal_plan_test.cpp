// What the uninstaller removes and in which order, decided from records of every kind.
#include "uninstall/removal_plan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "xml/rxml.h"

namespace {

const std::string kDest = "C:\\Program Files\\Tavlo";
const std::string kPrograms = "C:\\Users\\Ann\\Start Menu\\Programs";
const std::string kDesktop = "C:\\Users\\Ann\\Desktop";

const char* const kShellFolders[] = {kPrograms.c_str(), kDesktop.c_str(), "", nullptr};
const char* const kSystemFolders[] = {"C:\\Program Files", "C:\\Windows", kPrograms.c_str(),
                                      kDesktop.c_str(), "", nullptr};

const char* TargetName(Target target) {
  static const char* const kNames[] = {"File",    "Folder",    "AppKey",  "ClassKey",
                                       "Refused", "UninstKey", "Program", "Record",
                                       "RecordFolder", "Ignored"};
  return kNames[static_cast<int>(target)];
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// A record's root with these entries; a text "(none)" gives an element without text.
std::unique_ptr<Rxml> Record(const Entries& entries) {
  std::unique_ptr<Rxml> root = NewRxml("UNINSTALL");
  for (const auto& [tag, text] : entries) {
    Rxml* entry = root->AddChild(NewRxml(tag.c_str()));
    if (text != "(none)") entry->SetText(text.c_str());
  }
  return root;
}

// The long names the file system would give: "C:\PROGRA~1" is "C:\Program Files".
bool LongNames(const char* path, char* out, size_t size) {
  std::string text = path;
  if (text.rfind("C:\\PROGRA~1", 0) == 0) text = "C:\\Program Files" + text.substr(11);
  return CanonicalPathText(text.c_str(), out, size);
}

Places PlacesOf(const std::string& installDir) {
  return {installDir.c_str(), "Uninstall.exe", kShellFolders, kSystemFolders, LongNames};
}

// The plan as "Target text" lines, in removal order.
std::vector<std::string> Lines(const RemovalPlan& plan) {
  std::vector<std::string> lines;
  for (const Action& action : plan)
    lines.push_back(std::string(TargetName(action.target)) + " " +
                    (action.text != nullptr ? action.text : "(none)"));
  return lines;
}

std::vector<std::string> PlanOf(const Entries& entries, const std::string& installDir = kDest) {
  std::unique_ptr<Rxml> record = Record(entries);
  RemovalPlan plan;
  EXPECT_TRUE(plan.Build(*record, PlacesOf(installDir)));
  return Lines(plan);
}

// The target of one entry, alone in a record.
std::string TargetOf(const std::string& tag, const std::string& text,
                     const std::string& installDir = kDest) {
  std::unique_ptr<Rxml> record = Record({{tag, text}});
  RemovalPlan plan;
  if (!plan.Build(*record, PlacesOf(installDir))) return "(no plan)";
  for (const Action& action : plan)
    if (action.entry != nullptr) return TargetName(action.target);
  return "(no action)";
}

}  // namespace

TEST(RemovalPlan, TakesFilesFoldersDeepestFirstKeysThenTheUninstallKeyTheUninstallerItsRecordAndFolder) {
  // A merged record: a re-install appended a folder above one it already held.
  EXPECT_EQ(PlanOf({{"APPNAME", "Tavlo"},
                    {"FILE", kDest + "\\Tavlo.exe"},
                    {"FILE", kDest + "\\Cardsets\\Classic.png"},
                    {"FILE", kDest + "\\Uninstall.exe"},
                    {"FILE", kDest + "\\Uninstall.dat"},
                    {"FILE", kPrograms + "\\Cards\\Tavlo\\Tavlo.lnk"},
                    {"FOLDER", kDest},
                    {"FOLDER", kPrograms + "\\Cards\\Tavlo"},
                    {"FOLDER", kDest + "\\Cardsets"},
                    {"FOLDER", kPrograms + "\\Cards"},
                    {"APPKEY", "Tavlo.exe"},
                    {"UNINSTKEY", "Tavlo"},
                    {"CLASSKEY", "Tavlo.Game"},
                    {"OTHER", "kept as it is"}}),
            (std::vector<std::string>{
                "File " + kDest + "\\Tavlo.exe",
                "File " + kDest + "\\Cardsets\\Classic.png",
                "File " + kPrograms + "\\Cards\\Tavlo\\Tavlo.lnk",
                "Folder " + kPrograms + "\\Cards\\Tavlo",
                "Folder " + kPrograms + "\\Cards",
                "Folder " + kDest + "\\Cardsets",
                "AppKey Tavlo.exe",
                "ClassKey Tavlo.Game",
                // The list of programs shows the product until everything else is gone, and
                // never once what its entry starts is gone.
                "UninstKey Tavlo",
                "Program " + kDest + "\\Uninstall.exe",
                "Record " + kDest + "\\Uninstall.dat",
                "RecordFolder " + kDest,
            }));
}

TEST(RemovalPlan, RemovesTheRecordAndTheFoldersSetupMadeAboveTheDirectoryEvenWhenUnlisted) {
  const std::string dest = "C:\\Games\\Cards\\Tavlo";
  EXPECT_EQ(PlanOf({{"APPNAME", "Tavlo"},
                    {"FOLDER", "C:\\Games"},
                    {"FOLDER", "C:\\Games\\Cards"},
                    {"FOLDER", dest},
                    {"FOLDER", "C:"}},
                   dest),
            (std::vector<std::string>{"Record " + dest + "\\Uninstall.dat", "RecordFolder " + dest,
                                      "RecordFolder C:\\Games\\Cards", "RecordFolder C:\\Games",
                                      "Ignored C:"}));
}

// Refused entries are never touched but named when their thing is there; ignored ones name
// nothing that could be.
TEST(RemovalPlan, RefusesWhatNoInstallationMayRemoveAndIgnoresWhatNamesNothing) {
  const std::string longName(259 - kDest.size() - 1, 'x');
  const struct {
    const char* tag;
    std::string text;
    const char* target;
  } cases[] = {
      {"FILE", kDest + "\\Tavlo.exe", "File"},
      {"file", "c:\\PROGRAM FILES\\tavlo\\CARDSETS\\Dutch.png", "File"},
      {"FILE", kDest + "\\Fran\xE7" "ais (v2.1).qlf", "File"},
      {"FILE", kDesktop + "\\Tavlo.lnk", "File"},
      {"FILE", kPrograms + "\\Cards\\Tavlo\\ReadMe.LNK", "File"},
      // Setup makes only shortcuts in the Programs and desktop folders: another file there
      // is the user's, whatever a record says.
      {"FILE", kDesktop + "\\Thesis.docx", "Refused"},
      {"FILE", kPrograms + "\\Tavlo\\Tavlo.exe", "Refused"},
      {"FILE", kDesktop + "\\.lnk", "Refused"},
      {"FILE", kDest + "\\" + longName, "File"},  // 259 characters
      {"FILE", kDest + "\\" + longName + "x", "Ignored"},
      {"FILE", "(none)", "Ignored"},
      {"FILE", "", "Ignored"},
      {"FILE", "Tavlo.exe", "Ignored"},  // relative
      {"FILE", "Program Files\\Tavlo\\Tavlo.exe", "Ignored"},
      {"FILE", "\\Program Files\\Tavlo\\Tavlo.exe", "Ignored"},
      {"FILE", "C:Tavlo.exe", "Ignored"},
      // Other forms of a path are taken in the form the system gives them.
      {"FILE", kDest + "\\..\\..\\Windows\\win.ini", "Refused"},
      {"FILE", kDest + "\\.\\Tavlo.exe", "File"},
      {"FILE", kDest + "/../Tavlo.exe", "Refused"},  // C:\Program Files\Tavlo.exe
      {"FILE", kDest + "\\\\Tavlo.exe", "File"},
      {"FILE", kDest + "\\Tavlo.exe.", "File"},  // the system drops the dot
      {"FILE", kDest + "\\Tavlo.exe ", "File"},
      {"FILE", "C:\\PROGRA~1\\Tavlo\\Tavlo.exe", "File"},
      {"FILE", kDest + "\\Tavlo.exe:stream", "Ignored"},
      {"FILE", kDest + "\\Tavlo*.exe", "Ignored"},
      {"FILE", kDest + "\\Tav\tlo.exe", "Ignored"},
      {"FILE", kDest + "\\", "Ignored"},  // the directory, no file below itself
      {"FILE", kDest, "Ignored"},
      {"FILE", kDest + "2\\Tavlo.exe", "Refused"},
      {"FILE", "C:\\Windows\\win.ini", "Refused"},
      {"FILE", "\\\\server\\share\\Tavlo.exe", "Refused"},
      {"FILE", kDesktop, "Ignored"},  // a folder of the system
      // A device, wherever it is: never opened, always there.
      {"FILE", kDest + "\\NUL", "Refused"},
      {"FILE", kDest + "\\nul .txt", "Refused"},
      {"FILE", kDest + "\\Saves\\com1.txt", "Refused"},
      {"FOLDER", kDest + "\\Aux", "Refused"},
      {"FOLDER", kDest + "\\Cardsets", "Folder"},
      {"FOLDER", kDest + "\\Cardsets.", "Folder"},
      {"FOLDER", kPrograms + "\\Tavlo", "Folder"},
      {"FOLDER", kPrograms + "\\Tavlo ", "Folder"},
      {"FOLDER", kDest, "RecordFolder"},
      {"FOLDER", kDest + "\\", "RecordFolder"},
      {"FOLDER", "C:\\PROGRA~1\\Tavlo", "RecordFolder"},
      {"FOLDER", "C:", "Ignored"},
      {"FOLDER", "C:\\Program Files", "Ignored"},  // the system's
      {"FOLDER", "C:\\Users\\Ann\\Start Menu", "Ignored"},  // holds the system's
      {"FOLDER", kPrograms, "Ignored"},  // the empty group
      {"FOLDER", kPrograms + "\\", "Ignored"},
      {"FOLDER", "C:\\Games", "Refused"},
      {"FOLDER", kDest + "\\..", "Ignored"},
      {"APPKEY", "Tavlo.exe", "AppKey"},
      {"UNINSTKEY", "Tavlo", "UninstKey"},
      {"CLASSKEY", "Tavlo.Game", "ClassKey"},
      {"APPKEY", "", "Ignored"},
      {"APPKEY", "(none)", "Ignored"},
      {"APPKEY", "Tavlo.exe\\Shell", "Ignored"},
      {"UNINSTKEY", std::string(256, 'k'), "Ignored"},
      {"APPNAME", "Tavlo", "(no action)"},
      {"OTHER", kDest + "\\Tavlo.exe", "(no action)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TargetOf(c.tag, c.text), c.target) << c.tag << " " << c.text;
}

// A record written by an earlier run in other forms of the same paths (the short name of
// Program Files, a doubled backslash, a group name ending in a dot) means the same plan as
// one in the canonical form.
TEST(RemovalPlan, ReadsEveryFormOfAPathAsItsCanonicalForm) {
  const Entries canonical = {{"FILE", kDest + "\\Tavlo.exe"},
                             {"FILE", kDest + "\\Uninstall.exe"},
                             {"FILE", kPrograms + "\\Tavlo\\Tavlo.lnk"},
                             {"FILE", kPrograms + "\\Uninstall Tavlo.lnk"},
                             {"FOLDER", kDest},
                             {"FOLDER", kPrograms + "\\Tavlo"}};
  const Entries other = {{"FILE", "C:\\PROGRA~1\\Tavlo\\Tavlo.exe"},
                         {"FILE", "C:\\\\Program Files\\Tavlo\\Uninstall.exe"},
                         {"FILE", kPrograms + "\\Tavlo.\\Tavlo.lnk"},
                         {"FILE", kPrograms + "\\\\Uninstall Tavlo.lnk"},
                         {"FOLDER", "C:\\PROGRA~1\\Tavlo\\"},
                         {"FOLDER", kPrograms + "\\Tavlo "}};
  EXPECT_EQ(PlanOf(other), PlanOf(canonical));
  EXPECT_EQ(PlanOf(canonical, "C:\\Program Files\\Tavlo"),
            (std::vector<std::string>{
                "File " + kDest + "\\Tavlo.exe", "File " + kPrograms + "\\Tavlo\\Tavlo.lnk",
                "File " + kPrograms + "\\Uninstall Tavlo.lnk", "Folder " + kPrograms + "\\Tavlo",
                "Program " + kDest + "\\Uninstall.exe", "Record " + kDest + "\\Uninstall.dat",
                "RecordFolder " + kDest}));
}

TEST(RemovalPlan, TakesEveryThingOnceWhateverItsLetterCase) {
  EXPECT_EQ(PlanOf({{"FILE", kDest + "\\Tavlo.exe"},
                    {"FILE", kDest + "\\TAVLO.EXE"},
                    {"FILE", kDest + "\\uninstall.DAT"},
                    {"FILE", kDest + "\\Uninstall.dat"},
                    {"FOLDER", kDest + "\\Cardsets"},
                    {"FOLDER", kDest + "\\cardsets"},
                    {"APPKEY", "Tavlo.exe"},
                    {"APPKEY", "TAVLO.exe"},
                    {"UNINSTKEY", "Tavlo.exe"}}),
            (std::vector<std::string>{
                "File " + kDest + "\\Tavlo.exe", "Folder " + kDest + "\\Cardsets",
                "AppKey Tavlo.exe", "UninstKey Tavlo.exe", "Record " + kDest + "\\uninstall.DAT",
                "Ignored " + kDest + "\\TAVLO.EXE", "Ignored " + kDest + "\\Uninstall.dat",
                "Ignored " + kDest + "\\cardsets", "Ignored TAVLO.exe"}));
}

TEST(RemovalPlan, NeedsACleanFullInstallationDirectory) {
  for (const char* dir : {"Tavlo", "C:\\Program Files\\Tavlo\\", "C:\\a\\..\\Tavlo", ""}) {
    std::unique_ptr<Rxml> record = Record({{"FILE", "C:\\Tavlo\\Tavlo.exe"}});
    RemovalPlan plan;
    EXPECT_FALSE(plan.Build(*record, PlacesOf(dir))) << dir;
    EXPECT_EQ(plan.begin(), plan.end());
  }
}

// After a Cancel, or when something stayed, the record keeps what is still there, as it
// was written, and everything else it held.
TEST(RemovalPlan, TrimLeavesInTheRecordExactlyWhatIsStillThere) {
  std::unique_ptr<Rxml> record = Record({{"APPNAME", "Tavlo"},
                                         {"FILE", kDest + "\\Tavlo.exe"},
                                         {"FILE", kDest + "\\Gone.png"},
                                         {"FILE", "C:\\PROGRA~1\\Tavlo\\ReadMe.txt"},
                                         {"FILE", "relative.txt"},
                                         {"FILE", kDest + "\\tavlo.EXE"},
                                         {"FILE", "C:\\Windows\\win.ini"},
                                         {"FILE", kDesktop + "\\Old notes.txt"},
                                         {"FILE", kDest + "\\NUL"},
                                         {"FILE", kDest + "\\Uninstall.exe"},
                                         {"FOLDER", kDest + "\\Saves"},
                                         {"FOLDER", kDest},
                                         {"APPKEY", "Tavlo.exe"},
                                         {"UNINSTKEY", "Tavlo"},
                                         {"OTHER", "theirs"}});
  RemovalPlan plan;
  ASSERT_TRUE(plan.Build(*record, PlacesOf(kDest)));
  for (Action& action : plan) {
    if (action.text == nullptr) continue;
    std::string text = action.text;
    if (text == kDest + "\\Tavlo.exe") action.outcome = Outcome::Stayed;  // in use
    if (text == kDest + "\\ReadMe.txt") action.outcome = Outcome::Stayed;
    if (text == kDest + "\\Gone.png") action.outcome = Outcome::Removed;
    if (text == "C:\\Windows\\win.ini") action.outcome = Outcome::Refused;
    if (text == kDesktop + "\\Old notes.txt") action.outcome = Outcome::Absent;
    if (text == kDest + "\\NUL") action.outcome = Outcome::Refused;
    if (text == kDest + "\\Uninstall.exe") action.outcome = Outcome::AtRestart;
    if (text == kDest + "\\Saves") action.outcome = Outcome::NotEmpty;
    if (text == "Tavlo") action.outcome = Outcome::Absent;
  }
  plan.Trim();
  std::vector<std::string> kept;
  for (Rxml* entry = record->children.First(); entry; entry = List<Rxml>::Next(entry))
    kept.push_back(std::string(entry->name) + " " + entry->GetText());
  EXPECT_EQ(kept, (std::vector<std::string>{
                      "APPNAME Tavlo", "FILE " + kDest + "\\Tavlo.exe",
                      "FILE C:\\PROGRA~1\\Tavlo\\ReadMe.txt", "FILE C:\\Windows\\win.ini",
                      "FILE " + kDest + "\\NUL", "FOLDER " + kDest + "\\Saves", "FOLDER " + kDest,
                      "APPKEY Tavlo.exe", "OTHER theirs"}));
}

TEST(RegistryValues, NameAProgramOrAFileOnlyByTheirWholePath) {
  const std::string program = kDest + "\\Uninstall.exe";
  const struct {
    std::string value;
    bool namesProgram;
    bool below;
  } cases[] = {
      {"\"" + program + "\"", true, true},
      {program, true, true},
      {"\"" + program + "\" /S", true, true},
      {"c:\\program files\\TAVLO\\uninstall.exe", true, true},
      {kDest + "\\Uninstall.exe.bak", false, true},
      {"\"" + kDest + "\\Tavlo.exe\" %1", false, true},
      {kDest + "\\Tavlo.exe,0", false, true},
      {"\"" + program, false, true},  // the quote is never closed
      {kDest + "2\\Uninstall.exe", false, false},
      {kDest, false, false},
      {kDest + "\\", false, false},
      {"", false, false},
      {"D:\\Tavlo\\Uninstall.exe", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NamesProgram(c.value.c_str(), program.c_str()), c.namesProgram) << c.value;
    EXPECT_EQ(NamesPathBelow(c.value.c_str(), kDest.c_str()), c.below) << c.value;
  }
}

// A value written by an earlier run in another form of the path is compared in its
// canonical form; the rest of the value stays as it is.
TEST(RegistryValues, AreComparedWithTheirPathInItsCanonicalForm) {
  const struct {
    std::string value;
    std::string canonical;
  } cases[] = {
      {"\"C:\\PROGRA~1\\Tavlo\\Uninstall.exe\"", "\"" + kDest + "\\Uninstall.exe\""},
      {"\"C:\\PROGRA~1\\Tavlo\\Tavlo.exe\" \"%1\"", "\"" + kDest + "\\Tavlo.exe\" \"%1\""},
      {"C:\\PROGRA~1\\Tavlo\\Tavlo.exe", kDest + "\\Tavlo.exe"},
      {"C:\\\\Tavlo\\Tavlo.exe,0", "C:\\Tavlo\\Tavlo.exe,0"},
      {"C:\\Games\\Tavlo.\\Uninstall.exe /S", "C:\\Games\\Tavlo\\Uninstall.exe /S"},
      // No path to put in another form: the value as it is.
      {"\"C:\\PROGRA~1\\Tavlo\\Uninstall.exe", "\"C:\\PROGRA~1\\Tavlo\\Uninstall.exe"},
      {"Tavlo.exe", "Tavlo.exe"},
      {"", ""},
      {"\"" + std::string(300, 'x') + "\"", "\"" + std::string(300, 'x') + "\""},
  };
  for (const auto& c : cases) {
    char out[1024];
    CanonicalValue(c.value.c_str(), LongNames, out, sizeof out);
    EXPECT_EQ(out, c.canonical) << c.value;
  }
  char small[8];
  CanonicalValue("\"C:\\PROGRA~1\\Tavlo\\Uninstall.exe\"", LongNames, small, sizeof small);
  EXPECT_STREQ(small, "\"C:\\PRO");  // cut, never overrun
}
