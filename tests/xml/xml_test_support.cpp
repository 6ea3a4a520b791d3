#include "tests/xml/xml_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "common/stdio_file.h"

namespace {

void AppendShown(std::string& out, char c) {
  static const char Hex[] = "0123456789abcdef";
  unsigned char byte = static_cast<unsigned char>(c);
  if (byte == '\n') {
    out += "{LF}";
  } else if (byte == '\r') {
    out += "{CR}";
  } else if (byte == '\t') {
    out += "{HT}";
  } else if (byte < 0x20) {
    out += {'{', Hex[byte >> 4], Hex[byte & 15], '}'};
  } else {
    out += c;
  }
}

}  // namespace

std::string Dump(const Rxml& element) {
  std::string out;
  for (const char* c = element.name; *c != '\0'; ++c) AppendShown(out, *c);
  if (Rxml* child = element.children.First()) {
    out += '[';
    for (; child != nullptr; child = List<Rxml>::Next(child)) {
      out += Dump(*child);
      if (List<Rxml>::Next(child) != nullptr) out += ',';
    }
    out += ']';
  }
  if (const char* text = element.GetText()) {
    out += '"';
    for (; *text != '\0'; ++text) AppendShown(out, *text);
    out += '"';
  }
  return out;
}

TempFile::TempFile(const char* stem) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  path = testing::TempDir() + "xml_" + test->test_suite_name() + "_" + test->name() + "_" +
         stem;
  remove(path.c_str());
}

TempFile::~TempFile() { remove(path.c_str()); }

std::string ReadBytes(const char* path) {
  std::string bytes;
  StdioFile file(path, "rb");
  if (file.get() == nullptr) return bytes;
  char buffer[4096];
  while (size_t got = fread(buffer, 1, sizeof buffer, file.get())) bytes.append(buffer, got);
  return bytes;
}

void WriteBytes(const char* path, std::string_view bytes) {
  StdioFile file(path, "wb");
  ASSERT_NE(file.get(), nullptr) << path;
  ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size()) << path;
}
