#include "uninstall/command_line.h"

#include <cstring>

#include "common/arguments.h"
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
  static const char kLog[] = "/LOG=";
  bool unusable = false;
  for (const char* word = line; *word != '\0';) {
    if (IsBlank(*word)) {
      ++word;
      continue;
    }
    if (StartsWithNoCase(word, "/D=")) {
      options.directory = word + 3;
      break;
    }
    if (StartsWithNoCase(word + (*word == '"'), kLog)) {
      // Read as an argument: a path with blanks comes in quotes, around the value or the
      // whole switch.
      char argument[sizeof options.log + sizeof kLog];
      bool fitted = true;
      word = ReadArgument(word, argument, sizeof argument, &fitted);
      if (!fitted || !CopyText(options.log, argument + sizeof kLog - 1)) options.log[0] = '\0';
      unusable = unusable || options.log[0] == '\0';
      continue;
    }
    size_t length = 0;
    while (word[length] != '\0' && !IsBlank(word[length])) ++length;
    if (IsWord(word, length, "/S")) {
      options.silent = true;
    } else if (IsWord(word, length, "/COPY")) {
      options.copy = true;
    } else if (length > sizeof kWait - 1 && StartsWithNoCase(word, kWait)) {
      options.waitHandle = Number(word + sizeof kWait - 1, length - (sizeof kWait - 1));
      unusable = unusable || options.waitHandle == 0;
    } else {
      unusable = true;
    }
    word += length;
  }
  options.bad = unusable && options.silent;
  return options;
}
