#include "uninstall/command_line.h"

#include <cstring>

#include "common/text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the word starting at word is exactly name, ASCII letters in any case.
bool IsWord(const char* word, size_t length, const char* name) {
  return length == strlen(name) && StartsWithNoCase(word, name);
}

}  // namespace

Options ParseCommandLine(const char* line) {
  Options options;
  for (const char* word = line; *word != '\0';) {
    if (IsBlank(*word)) {
      ++word;
      continue;
    }
    if (StartsWithNoCase(word, "/D=")) {
      options.directory = word + 3;
      break;
    }
    size_t length = 0;
    while (word[length] != '\0' && !IsBlank(word[length])) ++length;
    if (IsWord(word, length, "/S")) options.silent = true;
    if (IsWord(word, length, "/COPY")) options.copy = true;
    if (IsWord(word, length, "/WAIT")) options.waitForParent = true;
    word += length;
  }
  return options;
}
