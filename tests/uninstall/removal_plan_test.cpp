// What the uninstaller removes and in which order, decided from records of every kind.
#include "uninstall/removal_plan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "xml/rxml.h"

namespace {

const std::string kDest = "C:\\Program Files\\Tavlo";
const std::string kPrograms = "C:\\Users\\Ann\\Start Menu\\Programs";
const std::string kDesktop = "C:\\Users\\Ann\\Desktop";

const char* const kShellFolders[] = {kPrograms.c_str(), kDesktop.c_str(), "", nullptr};
const char* const kSystemFolders[] = {"C:\\Program Files", "C:\\Windows", kPrograms.c_str(),
                                      kDesktop.c_str(), "", nullptr};

const char* TargetName(Target target) {
  static const char* const kNames[] = {"File",      "Folder",  "AppKey", "UninstKey",
                                       "ClassKey",  "Program", "Record", "RecordFolder",
                                       "Ignored"};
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

Places PlacesOf(const std::string& installDir) {
  return {installDir.c_str(), "Uninstall.exe", kShellFolders, kSystemFolders};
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

TEST(RemovalPlan, TakesFilesFoldersDeepestFirstKeysThenTheUninstallerItsRecordAndItsFolder) {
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
                "UninstKey Tavlo",
                "ClassKey Tavlo.Game",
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

TEST(RemovalPlan, PassesOverEntriesThatNameWhatNoInstallationMayRemove) {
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
      {"FILE", kDesktop + "\\Thesis.docx", "Ignored"},
      {"FILE", kPrograms + "\\Tavlo\\Tavlo.exe", "Ignored"},
      {"FILE", kDesktop + "\\.lnk", "Ignored"},
      {"FILE", kDest + "\\" + longName, "File"},  // 259 characters
      {"FILE", kDest + "\\" + longName + "x", "Ignored"},
      {"FILE", "(none)", "Ignored"},
      {"FILE", "", "Ignored"},
      {"FILE", "Tavlo.exe", "Ignored"},  // relative
      {"FILE", "Program Files\\Tavlo\\Tavlo.exe", "Ignored"},
      {"FILE", "\\Program Files\\Tavlo\\Tavlo.exe", "Ignored"},
      {"FILE", "C:Tavlo.exe", "Ignored"},
      {"FILE", kDest + "\\..\\..\\Windows\\win.ini", "Ignored"},
      {"FILE", kDest + "\\.\\Tavlo.exe", "Ignored"},
      {"FILE", kDest + "/../Tavlo.exe", "Ignored"},
      {"FILE", kDest + "\\\\Tavlo.exe", "Ignored"},
      {"FILE", kDest + "\\Tavlo.exe.", "Ignored"},  // the system would drop the dot
      {"FILE", kDest + "\\Tavlo.exe ", "Ignored"},
      {"FILE", kDest + "\\Tavlo.exe:stream", "Ignored"},
      {"FILE", kDest + "\\Tavlo*.exe", "Ignored"},
      {"FILE", kDest + "\\Tav\tlo.exe", "Ignored"},
      {"FILE", kDest + "\\", "Ignored"},
      {"FILE", kDest, "Ignored"},  // the directory is no file below itself
      {"FILE", kDest + "2\\Tavlo.exe", "Ignored"},
      {"FILE", "C:\\Windows\\win.ini", "Ignored"},
      {"FILE", "\\\\server\\share\\Tavlo.exe", "Ignored"},
      {"FILE", kDesktop, "Ignored"},
      {"FOLDER", kDest + "\\Cardsets", "Folder"},
      {"FOLDER", kPrograms + "\\Tavlo", "Folder"},
      {"FOLDER", kDest, "RecordFolder"},
      {"FOLDER", "C:", "Ignored"},
      {"FOLDER", "C:\\Program Files", "Ignored"},  // the system's
      {"FOLDER", "C:\\Users\\Ann\\Start Menu", "Ignored"},  // holds the system's
      {"FOLDER", kPrograms, "Ignored"},
      {"FOLDER", "C:\\Games", "Ignored"},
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
  for (const auto& c : cases) EXPECT_EQ(TargetOf(c.tag, c.text), c.target) << c.tag << " " << c.text;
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

// After a Cancel the record keeps what is still there, and everything else it held.
TEST(RemovalPlan, TrimLeavesInTheRecordExactlyWhatIsStillThere) {
  std::unique_ptr<Rxml> record = Record({{"APPNAME", "Tavlo"},
                                         {"FILE", kDest + "\\Tavlo.exe"},
                                         {"FILE", kDest + "\\Gone.png"},
                                         {"FILE", "relative.txt"},
                                         {"FILE", kDest + "\\tavlo.EXE"},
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
    if (text == kDest + "\\Gone.png") action.outcome = Outcome::Removed;
    if (text == "Tavlo") action.outcome = Outcome::Absent;
  }
  plan.Trim();
  std::vector<std::string> kept;
  for (Rxml* entry = record->children.First(); entry; entry = List<Rxml>::Next(entry))
    kept.push_back(std::string(entry->name) + " " + entry->GetText());
  EXPECT_EQ(kept, (std::vector<std::string>{"APPNAME Tavlo", "FILE " + kDest + "\\Tavlo.exe",
                                            "FOLDER " + kDest, "APPKEY Tavlo.exe",
                                            "OTHER theirs"}));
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
