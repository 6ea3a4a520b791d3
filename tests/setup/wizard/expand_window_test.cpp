// The window side of the placeholders: a window's text is read, expanded with the values of
// the run and put back, however long it grows.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "setup/state.h"
#include "setup/wizard/placeholders.h"
#include "tests/support/driver.h"

TEST(ExpandPlaceholders, PutsTheExpansionWithTheRunsValuesBackIntoTheWindow) {
  ResetSetupState();
  const std::string dir = "C:\\" + std::string(300, 'd') + "\\100%";
  CopyText(setupState.installedDir, dir.c_str());
  CopyText(setupState.installedVersionText, "3.0.12");
  std::string text = "%1 %2 %3", expected = "Tavlo 3.0.57 3.0.12";
  for (int i = 0; i < 20; ++i) {
    text += " [%4]";
    expected += " [" + dir + "]";
  }
  HWND window = CreateWindowExA(0, "STATIC", text.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ExpandPlaceholders(window);
  EXPECT_EQ(driver::Text(window), expected);
  DestroyWindow(window);
}
