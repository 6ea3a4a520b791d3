// Merging a run's entries into an earlier record: what the merged record holds, and that a
// record of tens of thousands of entries merges at once.
#include "record/record_merge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "xml/rxml.h"

namespace {

// An entry: its name and its text; nullptr for an element without text.
struct Entry {
  const char* name;
  const char* text;
};

std::unique_ptr<Rxml> RecordOf(const std::vector<Entry>& entries) {
  std::unique_ptr<Rxml> root = NewRxml("UNINSTALL");
  for (const Entry& entry : entries) {
    Rxml* added = root->AddChild(NewRxml(entry.name));
    added->SetText(entry.text);
  }
  return root;
}

// "NAME text" for each child, "NAME" alone for one without text, and "+N" for N children
// of its own.
std::vector<std::string> Entries(const Rxml& root) {
  std::vector<std::string> lines;
  for (Rxml* child = root.children.First(); child; child = List<Rxml>::Next(child)) {
    std::string line = child->name;
    if (child->GetText() != nullptr) line += std::string(" ") + child->GetText();
    int grandchildren = 0;
    for (Rxml* g = child->children.First(); g; g = List<Rxml>::Next(g)) ++grandchildren;
    if (grandchildren != 0) line += " +" + std::to_string(grandchildren);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

// The earlier record stays as it was; what the run adds follows it, grouped by tag, each
// entry once (ASCII letters in any case, other bytes exactly), then the run's elements of
// other names, whole.
TEST(RecordMerge, AddsEachNewEntryOnceGroupedByTag) {
  const struct {
    const char* what;
    std::vector<Entry> earlier, run;
    std::vector<std::string> merged;
  } cases[] = {
      {"a first install",
       {},
       {{"FOLDER", "C:\\T"}, {"FILE", "C:\\T\\a"}, {"APPNAME", "Tavlo"}, {"FILE", "C:\\T\\b"},
        {"UNINSTKEY", "Tavlo"}, {"APPKEY", "Tavlo.exe"}},
       {"APPNAME Tavlo", "FILE C:\\T\\a", "FILE C:\\T\\b", "FOLDER C:\\T", "APPKEY Tavlo.exe",
        "UNINSTKEY Tavlo"}},
      {"over an earlier record",
       {{"APPNAME", "Tavlo"}, {"FILE", "C:\\T\\a"}, {"OTHER", "o"}, {"FILE", "C:\\T\\a"}},
       {{"file", "c:\\t\\A"}, {"FILE", "C:\\T\\c"}, {"OTHER", "o"}, {"OTHER", "p"},
        {"APPNAME", "TAVLO"}},
       {"APPNAME Tavlo", "FILE C:\\T\\a", "OTHER o", "FILE C:\\T\\a", "FILE C:\\T\\c",
        "OTHER p"}},
      {"the run's own duplicates, and tags in other letters",
       {},
       {{"file", "C:\\T\\a"}, {"FILE", "C:\\t\\a"}, {"Folder", "C:\\T"}},
       {"FILE C:\\T\\a", "FOLDER C:\\T"}},
      {"no text, and an empty one, each once",
       {{"FILE", nullptr}},
       {{"FILE", nullptr}, {"FILE", ""}, {"FOLDER", nullptr}, {"FOLDER", nullptr}},
       {"FILE", "FILE ", "FOLDER"}},
      {"bytes above ASCII compared as they are",
       {{"FILE", "C:\\Caf\xE9"}},
       {{"FILE", "C:\\CAF\xC9"}, {"FILE", "c:\\caf\xE9"}},
       {"FILE C:\\Caf\xE9", "FILE C:\\CAF\xC9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Rxml> into = RecordOf(c.earlier), from = RecordOf(c.run);
    MergeRecord(*into, *from);
    EXPECT_EQ(Entries(*into), c.merged);
    EXPECT_EQ(from->children.First(), nullptr);
  }
}

// An element of another name comes with what it holds, and once.
TEST(RecordMerge, MovesOtherElementsWholeAndOnce) {
  std::unique_ptr<Rxml> into = RecordOf({{"APPNAME", "Tavlo"}, {"NOTE", "kept"}});
  std::unique_ptr<Rxml> from = RecordOf({{"NOTE", "kept"}});
  Rxml* nested = from->AddChild(NewRxml("GROUP"));
  nested->AddChild(NewRxml("ITEM"))->SetText("1");
  nested->AddChild(NewRxml("ITEM"))->SetText("2");
  MergeRecord(*into, *from);
  EXPECT_EQ(Entries(*into), (std::vector<std::string>{"APPNAME Tavlo", "NOTE kept", "GROUP +2"}));
}

// The index answers as HasChild does, however many entries it holds, and takes each new one.
TEST(RecordMerge, TheIndexFindsWhatTheRecordHolds) {
  constexpr int kEntries = 40000;
  std::unique_ptr<Rxml> root = NewRxml("UNINSTALL");
  EntryIndex index(root.get());
  for (int i = 0; i < kEntries; ++i)
    ASSERT_TRUE(index.AddUnique("FILE", ("C:\\Games\\Save " + std::to_string(i)).c_str()));
  EXPECT_TRUE(index.AddUnique("FILE", nullptr));
  EXPECT_TRUE(index.AddUnique("FILE", ""));
  for (int i = 0; i < kEntries; i += 997) {
    std::string text = "c:\\GAMES\\save " + std::to_string(i);
    EXPECT_TRUE(index.Has("file", text.c_str())) << text;
    EXPECT_EQ(index.Has("FILE", text.c_str()), root->HasChild("FILE", text.c_str()));
    EXPECT_FALSE(index.Has("FOLDER", text.c_str()));
    EXPECT_FALSE(index.AddUnique("FILE", text.c_str()));
  }
  EXPECT_FALSE(index.Has("FILE", ("C:\\Games\\Save " + std::to_string(kEntries)).c_str()));
  EXPECT_TRUE(index.Has("FILE", nullptr));
  EXPECT_FALSE(index.Has("FOLDER", nullptr));
  // Indexed again from the record itself, it knows the same.
  index.Reindex();
  EXPECT_TRUE(index.Has("FILE", "C:\\Games\\Save 39999"));
  EXPECT_TRUE(index.Has("FILE", ""));
  EntryIndex none(nullptr);
  EXPECT_FALSE(none.AddUnique("FILE", "C:\\x"));
  EXPECT_FALSE(none.Has("FILE", "C:\\x"));
}

// An earlier record of 40,000 entries, merged with as many (half of them its own in other
// letters): the time grows with the entries, not with their square, which took tens of
// seconds here.
TEST(RecordMerge, MergesTensOfThousandsOfEntriesAtOnce) {
  constexpr int kEntries = 40000;
  std::unique_ptr<Rxml> into = NewRxml("UNINSTALL");
  std::unique_ptr<Rxml> from = NewRxml("UNINSTALL");
  for (int i = 0; i < kEntries; ++i) {
    into->AddChild(NewRxml("FILE"))->SetText(("C:\\Games\\Save " + std::to_string(i)).c_str());
    std::string run = (i % 2 == 0 ? "C:\\GAMES\\SAVE " : "C:\\Games\\New ") + std::to_string(i);
    from->AddChild(NewRxml("FILE"))->SetText(run.c_str());
  }
  const auto start = std::chrono::steady_clock::now();
  MergeRecord(*into, *from);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(1));
  int entries = 0;
  for (Rxml* child = into->children.First(); child; child = List<Rxml>::Next(child)) ++entries;
  EXPECT_EQ(entries, kEntries + kEntries / 2);
  EXPECT_STREQ(into->children.Last()->GetText(), "C:\\Games\\New 39999");
}
