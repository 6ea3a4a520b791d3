#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/xml/xml_test_support.h"
#include "xml/rxml.h"

namespace {

std::unique_ptr<Rxml> UninstallLog() {
  auto root = std::make_unique<Rxml>("UNINSTALL");
  const char* entries[][2] = {
      {"APPNAME", "Tavlo"},
      {"FILE", "C:\\Program Files\\Tavlo\\Tavlo.exe"},
      {"FILE", "C:\\Program Files\\Tavlo\\Cardsets\\Cards.png"},
      {"FOLDER", "C:\\Program Files\\Tavlo"},
      {"FOLDER", "C:\\Program Files\\Tavlo\\Cardsets"},
      {"APPKEY", "Tavlo.exe"},
      {"UNINSTKEY", "Tavlo"},
  };
  for (auto& entry : entries) root->AddUnique(entry[0], entry[1]);
  return root;
}

std::unique_ptr<Rxml> VersionFile() {
  auto root = std::make_unique<Rxml>("TAVLO");
  root->SetInt("VERSION", 201);
  return root;
}

// Children and text on one element, an empty text, no text, and texts that would wreck a
// writer using them as a format.
std::unique_ptr<Rxml> MixedTree() {
  auto root = std::make_unique<Rxml>("R");
  Rxml* a = root->AddChild(NewRxml("A"));
  a->AddChild(NewRxml("B"))->SetText("b");
  a->SetText("t");
  root->AddChild(NewRxml("E"))->SetText("");
  root->AddChild(NewRxml("N"));
  root->AddChild(NewRxml("P"))->SetText("C:\\100% Games\\%s%n%d");
  return root;
}

TEST(Save, WritesTheDocumentByteForByteWithCrLf) {
  struct Row {
    const char* title;
    std::unique_ptr<Rxml> (*tree)();
    const char* bytes;
  };
  const Row rows[] = {
      {"the uninstall log after a first installation", UninstallLog,
       "<?xml version=\"1.0\"?>\r\n"
       "<UNINSTALL>\r\n"
       "  <APPNAME>Tavlo</APPNAME>\r\n"
       "  <FILE>C:\\Program Files\\Tavlo\\Tavlo.exe</FILE>\r\n"
       "  <FILE>C:\\Program Files\\Tavlo\\Cardsets\\Cards.png</FILE>\r\n"
       "  <FOLDER>C:\\Program Files\\Tavlo</FOLDER>\r\n"
       "  <FOLDER>C:\\Program Files\\Tavlo\\Cardsets</FOLDER>\r\n"
       "  <APPKEY>Tavlo.exe</APPKEY>\r\n"
       "  <UNINSTKEY>Tavlo</UNINSTKEY>\r\n"
       "</UNINSTALL>\r\n"},
      {"the version file", VersionFile,
       "<?xml version=\"1.0\"?>\r\n<TAVLO>\r\n  <VERSION>201</VERSION>\r\n</TAVLO>\r\n"},
      {"nesting, text after children, empty and absent texts, percent signs", MixedTree,
       "<?xml version=\"1.0\"?>\r\n"
       "<R>\r\n"
       "  <A>\r\n"
       "    <B>b</B>\r\n"
       "  t</A>\r\n"
       "  <E></E>\r\n"
       "  <N></N>\r\n"
       "  <P>C:\\100% Games\\%s%n%d</P>\r\n"
       "</R>\r\n"},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    TempFile file(("row" + std::to_string(index++)).c_str());
    // Saving replaces a longer file completely.
    WriteBytes(file.Path(), std::string(2000, 'x'));
    EXPECT_TRUE(row.tree()->Save(file.Path()));
    EXPECT_EQ(ReadBytes(file.Path()), row.bytes);
  }
}

TEST(Save, ReportsAFileThatCannotBeCreatedOrWrittenWhole) {
  TempFile folder("missing_folder");
  std::string path = std::string(folder.Path()) + "/Uninstall.dat";
  EXPECT_FALSE(UninstallLog()->Save(path.c_str()));
  EXPECT_EQ(ReadBytes(path.c_str()), "");
#ifndef _WIN32
  // A full disk: the file opens, and the bytes fail when they are written out.
  EXPECT_FALSE(UninstallLog()->Save("/dev/full"));
#endif
}

TEST(SaveAndLoad, ReadsBackWhatWasWritten) {
  TempFile first("first");
  TempFile second("second");
  MixedTree()->Save(first.Path());

  Rxml read("R");
  read.Load(first.Path());
  // An empty text reads back as no text; everything else as it was.
  EXPECT_EQ(Dump(read), R"(R[A[B"b"]"t",E,N,P"C:\100% Games\%s%n%d"])");

  // No text and an empty text are written alike, so a second round gives the same bytes.
  read.Save(second.Path());
  EXPECT_EQ(ReadBytes(second.Path()), ReadBytes(first.Path()));
}

}  // namespace
