#include "tests/support/uninstall_driver.h"

#include <gtest/gtest.h>

#include "common/owners.h"
#include "tests/support/driver.h"
#include "tests/support/program_run.h"
#include "uninstall/ids.h"

namespace uninstall {

bool ConfirmRemoval(DWORD processId) {
  HWND question = driver::WaitForDialog(Caption, IDYES, processId);
  if (question == nullptr) return false;
  EXPECT_EQ(driver::ControlText(question, IDC_UNINSTALL_TEXT), Question);
  driver::Press(question, IDYES);
  return true;
}

std::string RemoveLikeAUser(const std::string& program, const std::string& workdir) {
  ProgramRun first(program, "", workdir);
  if (!ConfirmRemoval(first.id())) return "(no question)";
  EXPECT_EQ(first.WaitForExit(), 0);  // it has handed the work to its copy
  return CloseMessage();
}

std::string CloseMessage() {
  HWND message = driver::WaitForDialog(Caption, IDOK, driver::AnyProcess);
  if (message == nullptr) return "(no message)";
  std::string text = driver::ControlText(message, IDC_UNINSTALL_TEXT);
  DWORD id = 0;
  GetWindowThreadProcessId(message, &id);
  Handle process(OpenProcess(SYNCHRONIZE, FALSE, id));
  driver::Press(message, IDOK);
  EXPECT_EQ(WaitForSingleObject(process.get(), 15000), WAIT_OBJECT_0);
  return text;
}

int RunCommand(const std::string& commandLine) {
  size_t closing = commandLine.find('"', 1);
  if (commandLine.empty() || commandLine[0] != '"' || closing == std::string::npos) return -2;
  ProgramRun run(commandLine.substr(1, closing - 1), commandLine.substr(closing + 1));
  return run.WaitForExit();
}

}  // namespace uninstall
