#include "xml/rxml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/xml/xml_test_support.h"

namespace {

struct Entry {
  const char* name;
  const char* text;  // null: a child without text
};

void AddEntries(Rxml& parent, const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    parent.AddChild(NewRxml(entry.name))->SetText(entry.text);
  }
}

TEST(RxmlName, LongNameIsCutTo63CharactersAndFoundOnlyByTheCut) {
  for (size_t length : {size_t{63}, size_t{64}, size_t{70}}) {
    SCOPED_TRACE(length);
    std::string full(length, 'N');
    full.back() = 'Z';  // the cut, if any, loses the Z
    Rxml parent("P");
    Rxml* child = parent.AddChild(NewRxml(full.c_str()));
    std::string cut = full.substr(0, 63);
    EXPECT_EQ(child->name, cut);
    EXPECT_EQ(parent.FindFirst(cut.c_str()), child);
    EXPECT_EQ(parent.FindFirst(full.c_str()), length == 63 ? child : nullptr);
  }
}

TEST(RxmlText, TextIsAPrivateCopyAndEmptyDiffersFromNone) {
  Rxml element("E");
  EXPECT_EQ(element.GetText(), nullptr);

  char source[] = "C:\\Tavlo";
  element.SetText(source);
  source[0] = 'D';
  EXPECT_STREQ(element.GetText(), "C:\\Tavlo");

  element.SetText("");
  ASSERT_NE(element.GetText(), nullptr);
  EXPECT_STREQ(element.GetText(), "");

  element.SetText(nullptr);
  EXPECT_EQ(element.GetText(), nullptr);
  EXPECT_EQ(DupString(nullptr), nullptr);
}

TEST(RxmlAddUnique, AddsOnlyWhatNoChildOfThatNameHoldsAlready) {
  struct Row {
    const char* title;
    std::vector<Entry> existing;
    const char* name;
    const char* text;
    bool added;
    const char* tree;
  };
  const Row rows[] = {
      {"an entry differing in ASCII case only is equal",
       {{"file", "c:\\x"}}, "FILE", "C:\\X", false, R"(R[file"c:\x"])"},
      {"an equal entry after others is found",
       {{"FILE", "a"}, {"FILE", "b"}}, "FILE", "B", false, R"(R[FILE"a",FILE"b"])"},
      {"a child without text never counts as equal",
       {{"FILE", nullptr}}, "FILE", "C:\\X", true, R"(R[FILE,FILE"C:\X"])"},
      {"no text equals no text, so a merge never multiplies a child without text",
       {{"FILE", nullptr}}, "FILE", nullptr, false, "R[FILE]"},
      {"a null text is added once where no child of that name lacks a text",
       {{"FOLDER", nullptr}}, "FILE", nullptr, true, "R[FOLDER,FILE]"},
      {"a null text is not equal to a text either",
       {{"FILE", "a"}}, "FILE", nullptr, true, R"(R[FILE"a",FILE])"},
      {"the same text under another name is no duplicate",
       {{"FOLDER", "C:\\X"}}, "FILE", "C:\\X", true, R"(R[FOLDER"C:\X",FILE"C:\X"])"},
      {"letters beyond ASCII are compared exactly (e acute against E acute)",
       {{"FILE", "\xE9"}}, "FILE", "\xC9", true, "R[FILE\"\xE9\",FILE\"\xC9\"]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    Rxml root("R");
    AddEntries(root, row.existing);
    EXPECT_EQ(root.AddUnique(row.name, row.text), row.added);
    EXPECT_EQ(Dump(root), row.tree);
  }
}

TEST(RxmlSetInt, ReplacesEveryChildOfThatNameByOneLastChild) {
  Rxml root("TAVLO");
  AddEntries(root, {{"VERSION", "1"}, {"OTHER", "x"}, {"version", "2"}});
  root.SetInt("VERSION", 300);
  EXPECT_EQ(Dump(root), R"(TAVLO[OTHER"x",VERSION"300"])");
  root.SetInt("VERSION", -7);
  EXPECT_EQ(Dump(root), R"(TAVLO[OTHER"x",VERSION"-7"])");
  root.SetInt("VERSION", INT32_MIN);
  EXPECT_EQ(Dump(root), R"(TAVLO[OTHER"x",VERSION"-2147483648"])");
}

TEST(RxmlRemoveAll, RemovesSubtreesKeepsOthersInOrderAndEndsASearchOnThem) {
  Rxml root("R");
  AddEntries(root, {{"A", "1"}, {"b", "2"}, {"C", "3"}});
  root.AddChild(NewRxml("B"))->AddChild(NewRxml("SUB"))->SetText("4");
  AddEntries(root, {{"D", "5"}});

  ASSERT_NE(root.FindFirst("B"), nullptr);
  root.RemoveAll("B");
  EXPECT_EQ(Dump(root), R"(R[A"1",C"3",D"5"])");
  // The search rested on a destroyed child: it ends instead of reading freed memory.
  EXPECT_EQ(root.FindNext(), nullptr);
  EXPECT_EQ(root.FindPrev(), nullptr);
}

// Children A, b, A, a, told apart by their texts 1 to 4.
class RxmlFind : public testing::Test {
 protected:
  RxmlFind() { AddEntries(root, {{"A", "1"}, {"b", "2"}, {"A", "3"}, {"a", "4"}}); }

  // The texts of the children a search visits, then "-" for its null.
  static std::string Visit(Rxml* first, Rxml& parent, Rxml* (Rxml::*step)()) {
    std::string visited;
    for (Rxml* child = first; child != nullptr; child = (parent.*step)()) {
      visited += child->GetText();
    }
    return visited + "-";
  }

  Rxml root{"R"};
};

TEST_F(RxmlFind, SearchesEitherWayWithoutRegardToCase) {
  EXPECT_EQ(Visit(root.FindFirst("a"), root, &Rxml::FindNext), "134-");
  EXPECT_EQ(Visit(root.FindLast("A"), root, &Rxml::FindPrev), "431-");
  EXPECT_EQ(Visit(root.FindFirst("B"), root, &Rxml::FindNext), "2-");
  EXPECT_EQ(Visit(root.FindFirst("Z"), root, &Rxml::FindNext), "-");
  EXPECT_EQ(root.FindNext(), nullptr);
}

TEST_F(RxmlFind, ASecondFindFirstRestartsTheLoopWithItsOwnName) {
  ASSERT_STREQ(root.FindFirst("A")->GetText(), "1");
  ASSERT_STREQ(root.FindFirst("B")->GetText(), "2");
  // The loop over A goes on from the b, searching for b.
  EXPECT_EQ(root.FindNext(), nullptr);

  ASSERT_STREQ(root.FindLast("a")->GetText(), "4");
  ASSERT_STREQ(root.FindFirst("A")->GetText(), "1");
  EXPECT_STREQ(root.FindNext()->GetText(), "3");
}

TEST(RxmlFindEmpty, FindsNothingAmongNoChildren) {
  Rxml root("R");
  EXPECT_EQ(root.FindFirst("A"), nullptr);
  EXPECT_EQ(root.FindNext(), nullptr);
  EXPECT_EQ(root.FindLast("A"), nullptr);
  EXPECT_EQ(root.FindPrev(), nullptr);
}

TEST(RxmlDestroy, DestroyingAChildDirectlyLeavesItsSiblingsLinked) {
  Rxml root("R");
  AddEntries(root, {{"A", nullptr}, {"B", nullptr}, {"C", nullptr}, {"D", nullptr}});
  root.FindFirst("B")->AddChild(NewRxml("SUB"))->SetText("gone with B");

  delete root.FindFirst("B");
  EXPECT_EQ(Dump(root), "R[A,C,D]");
  std::string backwards;
  for (Rxml* child = root.children.Last(); child != nullptr; child = List<Rxml>::Prev(child)) {
    backwards += child->name;
  }
  EXPECT_EQ(backwards, "DCA");

  delete root.children.First();
  delete root.children.Last();
  EXPECT_EQ(Dump(root), "R[C]");
}

TEST(List, InsertsAtEitherPlaceAndLeavesLentElementsAliveWithNoDelete) {
  List<Rxml> list;
  list.Insert(NewRxml("A").release(), nullptr);
  list.Insert(NewRxml("B").release(), nullptr);
  list.Insert(NewRxml("C").release(), list.First());
  std::string order;
  for (Rxml* element = list.First(); element != nullptr; element = List<Rxml>::Next(element)) {
    order += element->name;
  }
  EXPECT_EQ(order, "BCA");

  std::unique_ptr<Rxml> first(list.PopFirst());
  EXPECT_STREQ(first->name, "B");
  EXPECT_FALSE(first->IsLinked());
  EXPECT_STREQ(list.First()->name, "C");

  // Elements the list does not own (here on the stack) are only unlinked.
  List<Rxml> lent;
  lent.noDelete = true;
  Rxml local("L");
  lent.Insert(&local, nullptr);
  lent.Clear();
  EXPECT_FALSE(local.IsLinked());
  EXPECT_EQ(lent.PopFirst(), nullptr);
}

}  // namespace
