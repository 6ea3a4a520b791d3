#include "tests/flows/setup_run.h"

#include "resources/ids.h"
#include "tests/support/driver.h"
#include "tests/support/host_path.h"

SetupRun::SetupRun(const std::string& arguments, const std::string& program, RunAs as,
                   ScopeQuestion question)
    : ProgramRun(program.empty() ? HostPath(SETUP_EXE_PATH) : program, arguments, "", nullptr,
                 as) {
  if (question != ScopeQuestion::Answer || !started()) return;
  // Until the question comes, or the run ends without it.
  answerer_ = std::thread([this] {
    driver::WaitUntil([this] {
      if (ending_ || WaitForSingleObject(handle(), 0) != WAIT_TIMEOUT) return true;
      HWND asked = driver::WaitForDialog(nullptr, IDC_SCOPE_TEXT, id(), 0);
      return asked != nullptr && wizard::AnswerScopeQuestion(asked);
    }, INFINITE);
  });
}

SetupRun::~SetupRun() {
  ending_ = true;
  if (answerer_.joinable()) answerer_.join();
}

int InstallWithTheWizard(wizard::Choices choices) {
  SetupRun setup;
  HWND sheet = wizard::WaitForSheet(setup.id());
  if (sheet == nullptr) return -3;
  choices.readmeAndGame = false;
  wizard::WalkToFinish(sheet, setup.id(), choices);
  return setup.WaitForExit();
}

std::string AcknowledgeMessage(DWORD processId) {
  HWND box = driver::WaitForDialog("Tavlo Installation", driver::MessageBoxTextId, processId);
  if (box == nullptr) return "(no message)";
  std::string text = driver::ControlText(box, driver::MessageBoxTextId);
  driver::Press(box, IDOK);
  driver::WaitForClose(box);
  return text;
}
