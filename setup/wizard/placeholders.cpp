#include "setup/wizard/placeholders.h"

namespace {

const char* ValueOf(char digit, const PlaceholderValues& values) {
  switch (digit) {
    case '1': return values.productName;
    case '2': return values.productVersion;
    case '3': return values.installedVersion;
    case '4': return values.installedDir;
    default: return nullptr;
  }
}

// A bounded output that counts every character, also those that no longer fit.
class Output {
 public:
  Output(char* out, size_t size) : out_(out), size_(size) {}
  void Put(char c) {
    if (length_ + 1 < size_) out_[length_] = c;
    ++length_;
  }
  void Put(const char* text) {
    while (*text != '\0') Put(*text++);
  }
  size_t Finish() {
    if (size_ > 0) out_[length_ < size_ ? length_ : size_ - 1] = '\0';
    return length_;
  }

 private:
  char* out_;
  size_t size_;
  size_t length_ = 0;
};

}  // namespace

size_t ExpandText(const char* text, const PlaceholderValues& values, char* out, size_t size) {
  Output output(out, size);
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c != '%') {
      output.Put(*c);
      continue;
    }
    if (*++c == '\0') break;  // the trailing percent sign goes, and the text ends
    if (const char* value = ValueOf(*c, values)) output.Put(value);
  }
  return output.Finish();
}

#ifdef _WIN32
#include <memory>

#include "common/product.h"
#include "setup/state.h"

void ExpandPlaceholders(HWND window) {
  const PlaceholderValues values = {ProductName, ProductVersionText,
                                    setupState.installedVersionText, setupState.installedDir};
  size_t size = size_t(GetWindowTextLengthA(window)) + 1;
  std::unique_ptr<char[]> text(new char[size]);
  text[0] = '\0';
  GetWindowTextA(window, text.get(), int(size));
  size_t expandedSize = ExpandText(text.get(), values, nullptr, 0) + 1;
  std::unique_ptr<char[]> expanded(new char[expandedSize]);
  ExpandText(text.get(), values, expanded.get(), expandedSize);
  SetWindowTextA(window, expanded.get());
}
#endif
