#include "uninstall/command_line.h"

#include <cstring>

#include "common/text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the word starting at word is exactly name, ASCII letters in any case.
bool IsWord(const char* word, size_t length, const char* name) {
  return length == strlen(name) && StartsWithNoCase(word, name);
}

// The decimal number that fills the word; 0 when it is none or too large.
uint64_t Number(const char* digits, size_t length) {
  uint64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (digits[i] < '0' || digits[i] > '9' || value > (UINT64_MAX - 9) / 10) return 0;
    value = value * 10 + uint64_t(digits[i] - '0');
  }
  return value;
}

}  // namespace

Options ParseCommandLine(const char* line) {
  Options options;
  static const char kWait[] = "/WAIT=";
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
    if (length > sizeof kWait - 1 && StartsWithNoCase(word, kWait))
      options.waitHandle = Number(word + sizeof kWait - 1, length - (sizeof kWait - 1));
    word += length;
  }
  return options;
}
