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

// The decimal number of digits[length], at least 1, into number; false for anything else,
// or one too large for a handle, and number is then unchanged.
bool ReadHandleNumber(const char* digits, size_t length, uintptr_t& number) {
  return ReadPositiveNumber(digits, length, UINTPTR_MAX, number);
}

}  // namespace

Options ParseCommandLine(const char* line) {
  Options options;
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
    } else if (length >= 6 && StartsWithNoCase(word, "/COPY=")) {
      options.copy = true;
      unusable = !ReadHandleNumber(word + 6, length - 6, options.handedClaim) || unusable;
    } else if (length > 10 && StartsWithNoCase(word, "/HANDOVER=")) {
      // The first one counts: the first process puts its own before the rest of its line.
      Handover read;
      if (!ReadHandover(word + 10, length - 10, read)) unusable = true;
      else if (!options.handedOver) options.handover = read, options.handedOver = true;
    } else if (IsWord(word, length, "/WAIT")) {
      options.waitForParent = true;
    } else {
      unusable = true;
    }
    word += length;
  }
  options.bad = unusable && options.silent;
  return options;
}
