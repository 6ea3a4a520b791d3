#include "common/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

bool FormatText(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool fitted = FormatTextV(out, size, format, args);
  va_end(args);
  return fitted;
}

bool AppendText(char* out, size_t size, const char* format, ...) {
  if (size == 0) return false;
  size_t used = strlen(out);
  va_list args;
  va_start(args, format);
  bool fitted = FormatTextV(out + used, size - used, format, args);
  va_end(args);
  return fitted;
}

bool FormatTextV(char* out, size_t size, const char* format, va_list args) {
  if (size == 0) return false;
#ifdef _WIN32
  // The system's formatter: MinGW's own would bring a whole printf, floating point
  // included, into the program. It leaves a text that fills the buffer unterminated and
  // answers -1 for one that does not fit.
  int written = _vsnprintf(out, size, format, args);
#else
  int written = vsnprintf(out, size, format, args);
#endif
  out[size - 1] = '\0';
  if (written < 0) return false;
  return static_cast<size_t>(written) < size;
}

bool CopyText(char* out, size_t size, const char* src) {
  if (size == 0) return false;
  size_t length = strlen(src);
  bool fits = length < size;
  size_t count = fits ? length : size - 1;
  memcpy(out, src, count);
  out[count] = '\0';
  return fits;
}

void CopyTextPrefix(char* out, const char* src, size_t maxChars) {
  size_t count = strnlen(src, maxChars);
  memcpy(out, src, count);
  out[count] = '\0';
}

bool EqualsNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (AsciiUpper(*a) != AsciiUpper(*b)) return false;
    if (*a == '\0') return true;
  }
}

bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix)
    if (AsciiUpper(*text) != AsciiUpper(*prefix)) return false;
  return true;
}

bool CutAtLastBackslash(char* text) {
  char* last = strrchr(text, '\\');
  if (last == nullptr) return false;
  *last = '\0';
  return true;
}

bool ReadPositiveNumber(const char* digits, size_t length, uintptr_t max, uintptr_t& number) {
  uintptr_t read = 0;
  for (size_t i = 0; i < length; ++i) {
    if (digits[i] < '0' || digits[i] > '9') return false;
    uintptr_t digit = uintptr_t(digits[i] - '0');
    if (read > (max - digit) / 10) return false;
    read = read * 10 + digit;
  }
  if (read == 0) return false;
  number = read;
  return true;
}
