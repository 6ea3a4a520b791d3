#include "common/arguments.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

const char* SkipBlanks(const char* text) {
  while (IsBlank(*text)) ++text;
  return text;
}

const char* SkipProgramName(const char* commandLine) {
  // Compared as unsigned: a letter above 0x7F (code page 1252) belongs to the name.
  auto atOrBelowSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  bool quoted = false;
  for (; *commandLine != '\0' && (quoted || !atOrBelowSpace(*commandLine)); ++commandLine)
    if (*commandLine == '"') quoted = !quoted;
  while (*commandLine != '\0' && atOrBelowSpace(*commandLine)) ++commandLine;
  return commandLine;
}

const char* ReadArgument(const char* text, char* out, size_t size, bool* fitted) {
  size_t length = 0;
  bool cut = false;
  auto put = [&](char c) {
    if (length + 1 < size) out[length++] = c;
    else cut = true;
  };
  bool quoted = false;
  text = SkipBlanks(text);
  while (*text != '\0' && (quoted || !IsBlank(*text))) {
    if (*text == '\\') {
      size_t backslashes = 0;
      while (*text == '\\') ++backslashes, ++text;
      if (*text != '"') {
        while (backslashes-- > 0) put('\\');
        continue;
      }
      for (size_t i = 0; i < backslashes / 2; ++i) put('\\');
      if (backslashes % 2 == 1) {
        put('"');
        ++text;
        continue;
      }
    }
    if (*text == '"') {
      quoted = !quoted;
      ++text;
      continue;
    }
    put(*text++);
  }
  if (size > 0) out[length] = '\0';
  if (fitted != nullptr) *fitted = !cut;
  return text;
}
