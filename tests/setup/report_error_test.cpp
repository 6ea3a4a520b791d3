/*
 * Checks ReportError's box by answering it from a second thread, because the box holds the calling
 * thread until it is closed. AnswerErrorBox waits for a dialog titled Error, copies its caption
 * and text into a Box, and presses OK. Each test joins that thread before reading the Box, so the
 * fields are not read while they are being written.
 */
#include "setup/report_error.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/support/driver.h"

namespace {

struct Box {
  std::string caption, text;
  bool seen = false;
};

// Answers the next error box with OK and keeps what it showed.
std::thread AnswerErrorBox(Box& box) {
  return std::thread([&box] {
    HWND window = driver::WaitForWindow(driver::DialogClass, "Error");
    if (window == nullptr) return;
    box.seen = true;
    box.caption = driver::Text(window);
    box.text = driver::ControlText(window, driver::MessageBoxTextId);
    driver::Press(window, IDOK);
  });
}

}  // namespace

TEST(ReportError, ShowsTheMessageWithTheClosingSentenceAndReturnsFalse) {
  Box box;
  std::thread answer = AnswerErrorBox(box);
  // The percent sign arrives as an argument rather than in the format, so it must appear in the
  // box unchanged.
  bool result = ReportError(nullptr, "Can't create file %s", "C:\\Program Files\\Tavlo\\100%.txt");
  answer.join();
  EXPECT_FALSE(result);
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text,
            "Can't create file C:\\Program Files\\Tavlo\\100%.txt\n\n"
            "Installation will be terminated.");
}

// A path longer than the box's buffer is cut; the closing sentence is never lost.
TEST(ReportError, CutsAnOverlongMessageButKeepsTheClosingSentence) {
  std::string path = "C:\\" + std::string(2000, 'x');
  Box box;
  std::thread answer = AnswerErrorBox(box);
  ReportError(nullptr, "Can't create file %s", path.c_str());
  answer.join();
  ASSERT_TRUE(box.seen);
  const std::string closing = "\n\nInstallation will be terminated.";
  // The message, with its path of over 2000 characters, is cut to 999 characters in all, closing
  // sentence included.
  EXPECT_EQ(box.text.size(), 999u);
  EXPECT_EQ(box.text.substr(box.text.size() - closing.size()), closing);
  EXPECT_EQ(box.text.rfind("Can't create file C:\\xxx", 0), 0u);
}
