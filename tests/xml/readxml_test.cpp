/*
 * Reads XML-like inputs into a root Rxml named UNINSTALL and compares the tree, printed by Dump,
 * with an expected string. Every row of the table goes through both entry points, Rxml::Load from
 * a temporary file and Readxml::Parse on the same bytes in memory, and both must give the same
 * tree. The remaining tests check three things: Load adds to a root that already has children and
 * keeps its name, a path that cannot be read gives an empty document, and nesting beyond
 * Readxml::MaxDepth is dropped while reading goes on after it.
 */
#include "xml/readxml.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/xml/xml_test_support.h"
#include "xml/rxml.h"

// An unreadable file can report an absurd size (a directory on Linux reports LONG_MAX): the
// reader must meet the failed allocation as the program's allocator gives it, a null result,
// not as AddressSanitizer's default abort.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
#endif

namespace {

using namespace std::string_view_literals;

// Each row's input is read into a root named UNINSTALL, once from a file with Load and once
// from memory; both must give the tree.
struct Row {
  // Passed to SCOPED_TRACE, so a failing comparison names its row.
  const char* title;
  std::optional<std::string_view> input;  // nullopt: no file at all
  // The expected Dump: an element's name, then its children in brackets separated by commas, then
  // its text in quotes, with control characters written as {LF}, {CR} or {HT}.
  const char* tree;
};

// Worked example from the 70-character name row: the first 63 characters, N123… through N12,
// become the name, the 64th, "a", is stepped over, and "bcdefg>x", up to the closing tag, becomes
// the element's text.
const Row Rows[] = {
    {"the system's own file, CR LF",
     "<?xml version=\"1.0\"?>\r\n<UNINSTALL>\r\n  <APPNAME>Tavlo</APPNAME>\r\n"
     "  <FILE>C:\\Program Files\\Tavlo\\Tavlo.exe</FILE>\r\n</UNINSTALL>\r\n"sv,
     R"(UNINSTALL[APPNAME"Tavlo",FILE"C:\Program Files\Tavlo\Tavlo.exe"])"},
    {"LF line ends; a CR before LF in a text is dropped, a lone CR kept",
     "<UNINSTALL>\n<A>x\r\n</A>\n<B>x\ry</B>\n</UNINSTALL>\n"sv,
     R"(UNINSTALL[A"x{LF}",B"x{CR}y"])"},
    {"a missing file", std::nullopt, "UNINSTALL"},
    {"an empty file", ""sv, "UNINSTALL"},
    {"the root matched without regard to case", "<uninstall><FILE>a</FILE></uninstall>"sv,
     R"(UNINSTALL[FILE"a"])"},
    {"OTHER skipped, UNINSTALL fills the root, EXTRA becomes a child",
     "<OTHER><FILE>o</FILE>t</OTHER><Uninstall><FILE>u</FILE></Uninstall>"
     "<EXTRA><FILE>e</FILE>x</EXTRA>"sv,
     R"(UNINSTALL[FILE"u",EXTRA[FILE"e"]"x"])"},
    {"only an element of another name", "<TAVLO><VERSION>201</VERSION></TAVLO>"sv,
     "UNINSTALL"},
    {"a closing tag at the top level ends the document, its text the root's",
     "  hello </X><UNINSTALL><FILE>a</FILE></UNINSTALL>"sv, R"(UNINSTALL"hello ")"},
    {"text before a skipped element is lost as before any other",
     "lost<OTHER>o</OTHER> kept</X>"sv, R"(UNINSTALL"kept")"},
    {"declarations anywhere, in upper case, with ?> inside quotes",
     "<?XML version=\"?>\" b='\"?>'?><UNINSTALL><?xml ?>  <A>a<?xml v=\"?>x\" w='?>y'?> b</A>"
     "<B> <?Xml x?> c</B></UNINSTALL>"sv,
     R"(UNINSTALL[A"a b",B"c"])"},
    {"comments join texts, whitespace after them dropped",
     "<UNINSTALL><A>ab <!-- c -->  cd<!---->e</A><!-x->y--><B>b</B></UNINSTALL>"sv,
     R"(UNINSTALL[A"ab cde",B"b"])"},
    {"any closing tag ends a level", "<UNINSTALL><A>a</B><C>c</></Z><D>d</D>"sv,
     R"(UNINSTALL[A"a",C"c",D"d"])"},
    {"only the text after the last child is kept",
     "<UNINSTALL>before<A>a</A>between<B>b</B> after \n</UNINSTALL>"sv,
     R"(UNINSTALL[A"a",B"b"]"after {LF}")"},
    {"whitespace-only content gives no text, trailing whitespace stays",
     "<UNINSTALL><A> \r\n\t\v\f </A><B> b\t</B></UNINSTALL>"sv,
     R"(UNINSTALL[A,B"b{HT}"])"},
    {"a name of 70 characters: 63 kept, the 64th stepped over, the rest text",
     "<UNINSTALL><"
     "N123456789N123456789N123456789N123456789N123456789N123456789N12abcdefg>x</N>"
     "</UNINSTALL>"sv,
     R"(UNINSTALL[N123456789N123456789N123456789N123456789N123456789N123456789N12"bcdefg>x"])"},
    {"names hold letters and digits only",
     "<UNINSTALL><MY_TAG>x</MY_TAG><A\xE9>y</A></UNINSTALL>"sv,
     R"(UNINSTALL[MY"TAG>x",A">y"])"},
    {"an attribute becomes text", "<UNINSTALL><FILE a=1>C:\\X</FILE></UNINSTALL>"sv,
     R"(UNINSTALL[FILE"a=1>C:\X"])"},
    {"an empty-element tag lasts until the next closing tag",
     "<UNINSTALL><APPNAME/><FILE>f</FILE>Tavlo</UNINSTALL><FOLDER>d</FOLDER>"sv,
     R"(UNINSTALL[APPNAME[FILE"f"]"Tavlo",FOLDER"d"])"},
    {"a document type declaration swallows the document",
     "<!DOCTYPE x><UNINSTALL><FILE>a</FILE></UNINSTALL>"sv, "UNINSTALL"},
    {"a document type declaration inside the root is an element without name",
     "<UNINSTALL><!DOCTYPE x><FILE>a</FILE></UNINSTALL>"sv,
     R"(UNINSTALL[[FILE"a"]])"},
    {"entity references and bytes beyond ASCII are kept",
     "<UNINSTALL><FILE>a &amp; b &#233; \xE7\xE9</FILE></UNINSTALL>"sv,
     "UNINSTALL[FILE\"a &amp; b &#233; \xE7\xE9\"]"},
    {"a zero byte ends the document",
     "<UNINSTALL><FILE>a</FILE>\0<FILE>b</FILE></UNINSTALL>"sv, R"(UNINSTALL[FILE"a"])"},
    {"a zero byte ends the document inside an unterminated comment",
     "<UNINSTALL><!-\0-><FILE>b</FILE></UNINSTALL>"sv, "UNINSTALL"},
    {"a zero byte ends the document inside an unterminated tag",
     "<UNINSTALL><A\0><FILE>b</FILE></UNINSTALL>"sv, "UNINSTALL[A]"},
    {"an unterminated element gets no text", "<UNINSTALL><FILE>C:\\X"sv, "UNINSTALL[FILE]"},
    {"an unterminated closing tag still closes", "<UNINSTALL><FILE>C:\\X</FILE"sv,
     R"(UNINSTALL[FILE"C:\X"])"},
    {"an unterminated comment ends the document",
     "<UNINSTALL><A>a</A><!-- <B>b</B>"sv, R"(UNINSTALL[A"a"])"},
    {"an unterminated quote in a declaration ends the document", "<?xml version=\"1.0?>"sv, "UNINSTALL"},
    {"a lone < at the end", "<UNINSTALL><"sv, "UNINSTALL[]"},
};

// The in-memory side of a row: a fresh root named UNINSTALL, Parse with false (the fuzzer uses the
// same value for its UNINSTALL case), then Dump for the comparison with Load.
std::string ReadFromMemory(std::string_view input) {
  Rxml root("UNINSTALL");
  Readxml reader(input.data(), input.size());
  reader.Parse(&root, false);
  return Dump(root);
}

// The index gives each row its own temporary file name; for the nullopt row nothing is written, so
// Load meets a missing file, and the memory read is skipped because there are no bytes.
TEST(Readxml, ReadsEachInputToItsTree) {
  int index = 0;
  for (const Row& row : Rows) {
    SCOPED_TRACE(row.title);
    TempFile file(("row" + std::to_string(index++)).c_str());
    if (row.input) WriteBytes(file.Path(), *row.input);
    Rxml root("UNINSTALL");
    root.Load(file.Path());
    EXPECT_EQ(Dump(root), row.tree);
    if (row.input) {
      EXPECT_EQ(ReadFromMemory(*row.input), row.tree);
    }
  }
}

// Load does not clear the root: the FILE "old" added beforehand stays first, the file's FILE "new"
// follows it, the trailing "end" becomes the root's text, and the name stays UNINSTALL although
// the file writes it in lower case.
TEST(Readxml, LoadAppendsToTheRootAndKeepsItsName) {
  TempFile file("log");
  WriteBytes(file.Path(), "<uninstall><FILE>new</FILE>end</uninstall>");
  Rxml root("UNINSTALL");
  root.AddChild(NewRxml("FILE"))->SetText("old");
  root.Load(file.Path());
  EXPECT_EQ(Dump(root), R"(UNINSTALL[FILE"old",FILE"new"]"end")");
}

TEST(Readxml, AFileThatCannotBeReadIsAnEmptyDocument) {
  // The temporary folder itself: it opens on Linux but cannot be sized or read.
  Rxml root("UNINSTALL");
  root.Load(testing::TempDir().c_str());
  EXPECT_EQ(Dump(root), "UNINSTALL");
}

// How many elements hang below element through first children.
int ChainLength(const Rxml& element) {
  int length = 0;
  // Follows only the first child at each level, so for the nested chains below it counts how deep
  // the tree reaches; a root without children gives 0.
  for (Rxml* link = element.children.First(); link != nullptr; link = link->children.First()) {
    ++length;
  }
  return length;
}

TEST(ReadxmlDepth, ElementsBeyondTheBoundAreSkippedAndTheRestReadOn) {
  // The root element is one level deep, so its chain holds MaxDepth - 1 elements; the first
  // element past the bound goes with everything inside it, to its own closing tag.
  const int nested = Readxml::MaxDepth + 50;
  std::string input = "<UNINSTALL>";
  for (int i = 0; i < nested; ++i) input += "<a>";
  input += "deep";
  for (int i = 0; i < nested; ++i) input += "</a>";
  input += "<FILE>after</FILE></UNINSTALL>";

  Rxml root("UNINSTALL");
  Readxml(input.data(), input.size()).Parse(&root, false);
  // With nested = MaxDepth + 50, the kept chain of MaxDepth - 1 leaves 51 levels of a, and the
  // text "deep", in the skipped part.
  EXPECT_EQ(ChainLength(root), Readxml::MaxDepth - 1);
  // The FILE after all the closing tags still lands at the root, so the skipped part ends at its
  // own closing tag and the closing tags above it still close the kept levels.
  EXPECT_EQ(Dump(*root.children.Last()), R"(FILE"after")");
  Rxml* deepest = root.children.First();
  while (deepest->children.First() != nullptr) deepest = deepest->children.First();
  // The deepest kept element has no children and no text, since "deep" lies inside the skipped
  // part.
  EXPECT_EQ(Dump(*deepest), "a");
}

// With no closing tags the input ends inside the nest; the tree still stops at the same chain, and
// the test can only pass if Parse returns.
TEST(ReadxmlDepth, AMillionOpeningTagsNeitherOverflowNorFail) {
  std::string input = "<UNINSTALL>";
  for (int i = 0; i < 1000000; ++i) input += "<a>";
  Rxml root("UNINSTALL");
  Readxml(input.data(), input.size()).Parse(&root, false);
  EXPECT_EQ(ChainLength(root), Readxml::MaxDepth - 1);
}

}  // namespace
