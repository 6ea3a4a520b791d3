// Which Uninstall.dat files the uninstaller acts on.
#include "record/record_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "xml/rxml.h"

namespace {

// A record laid out as Setup writes it, with these entry lines in its root: what the
// reader takes whole, so that only the check under test can refuse it.
std::string AsSetupWrites(const std::string& entries) {
  return "<?xml version=\"1.0\"?>\r\n<UNINSTALL>\r\n" + entries + "</UNINSTALL>\r\n";
}

const std::string kFile = "  <FILE>C:\\Program Files\\Tavlo\\Tavlo.exe</FILE>\r\n";
const std::string kWhole = AsSetupWrites("  <APPNAME>Tavlo</APPNAME>\r\n" + kFile +
                                         "  <FOLDER>C:\\Program Files\\Tavlo</FOLDER>\r\n");

// A whole record of Tavlo of exactly size bytes: one long file entry fills it.
std::string OfSize(size_t size) {
  const std::string shell = AsSetupWrites("  <APPNAME>Tavlo</APPNAME>\r\n  <FILE>C:\\</FILE>\r\n");
  return AsSetupWrites("  <APPNAME>Tavlo</APPNAME>\r\n  <FILE>C:\\" +
                       std::string(size - shell.size(), 'x') + "</FILE>\r\n");
}

int Read(const std::string& bytes, bool& usable) {
  std::unique_ptr<Rxml> root = NewRxml("UNINSTALL");
  usable = ReadRecord(bytes.data(), bytes.size(), *root);
  int entries = 0;
  for (Rxml* entry = root->children.First(); entry; entry = List<Rxml>::Next(entry)) ++entries;
  return entries;
}

}  // namespace

TEST(RecordCheck, ActsOnlyOnAWholeRecordOfTavlo) {
  const struct {
    const char* what;
    std::string bytes;
    bool usable;
  } cases[] = {
      {"as Setup writes it", kWhole, true},
      {"in other letters, with LF line ends",
       "<?XML version=\"1.0\"?>\n<uninstall>\n  <appname>TAVLO</appname>\n"
       "  <file>C:\\Tavlo\\Tavlo.exe</file>\n</Uninstall>\n",
       true},
      // Not as Setup writes it: what else the file holds cannot be told from what was read.
      {"laid out otherwise", "<UNINSTALL><APPNAME>Tavlo</APPNAME></UNINSTALL>", false},
      {"empty", "", false},
      {"blank", " \r\n", false},
      {"cut short", kWhole.substr(0, kWhole.size() - 8), false},
      {"cut in an entry", kWhole.substr(0, 90), false},
      {"with a zero byte", std::string(kWhole).replace(60, 1, 1, '\0'), false},
      {"with something after the root", kWhole + "<FILE>C:\\Windows\\win.ini</FILE>", false},
      {"of another root", "<TAVLO><APPNAME>Tavlo</APPNAME></TAVLO>", false},
      {"of another product", AsSetupWrites("  <APPNAME>Pellow</APPNAME>\r\n" + kFile), false},
      {"without its product", AsSetupWrites(kFile), false},
      {"with an empty product", AsSetupWrites("  <APPNAME></APPNAME>\r\n" + kFile), false},
      {"with the product's name in a longer one",
       AsSetupWrites("  <APPNAME>Tavlo 2</APPNAME>\r\n" + kFile), false},
      {"of two products, Tavlo among them",
       AsSetupWrites("  <APPNAME>Pellow</APPNAME>\r\n  <APPNAME>Tavlo</APPNAME>\r\n" + kFile),
       true},
      {"as large as it may be", OfSize(MaxRecordSize), true},
      {"one byte larger", OfSize(MaxRecordSize + 1), false},
  };
  for (const auto& c : cases) {
    bool usable = false;
    Read(c.bytes, usable);
    EXPECT_EQ(usable, c.usable) << c.what;
  }
}

TEST(RecordCheck, ReadsEveryEntryOfAWholeRecord) {
  bool usable = false;
  EXPECT_EQ(Read(kWhole, usable), 3);
  EXPECT_TRUE(usable);
}
