// demo_walk <Setup.exe>: walks the wizard of Setup.exe with its default choices to Finish,
// the way scripts/run shows the program without a display. At the question of whom to
// install for, at every page, and when the progress window shows, it prints a line
// ("page 100 scope", "page 101 welcome", "progress") and waits for
// one line on its input, so that the script can take a screenshot first. Closes the readme
// and the game that the install opens, and prints "exit <code>" at the end.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <string>

#include "resources/ids.h"
#include "tests/support/driver.h"
#include "tests/support/program_run.h"
#include "tests/support/wizard_driver.h"

namespace {

void Show(const char* what) {
  printf("%s\n", what);
  fflush(stdout);
  char answer[16];
  if (fgets(answer, sizeof answer, stdin) == nullptr) return;
}

int Fail(const char* what) {
  printf("failed: %s\n", what);
  return 1;
}

// What scripts/run reads for a page: "page <id> <name>", the name of its screenshot.
const char* PageLine(int id) {
  static const struct {
    int id;
    const char* line;
  } kPages[] = {{IDD_PAGE_WELCOME, "page 101 welcome"},     {IDD_PAGE_LICENSE, "page 102 licence"},
                {IDD_PAGE_DESTINATION, "page 103 destination"}, {IDD_PAGE_GROUP, "page 104 group"},
                {IDD_PAGE_DESKTOP, "page 105 desktop"},     {IDD_PAGE_READY, "page 106 ready"}};
  for (const auto& page : kPages)
    if (page.id == id) return page.line;
  return "page";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: demo_walk <Setup.exe>");
  ProgramRun setup(argv[1], "");
  if (!setup.started()) return Fail("cannot start Setup.exe");
  // Asked only when nothing else decides (an earlier installation does): answered with its
  // proposal.
  HWND question = nullptr;
  driver::WaitUntil([&] {
    question = driver::WaitForDialog("Tavlo Installation", IDC_SCOPE_TEXT, setup.id(), 0);
    return question != nullptr ||
           driver::WaitForDialog(nullptr, wizard::NextButton, setup.id(), 0) != nullptr;
  }, 30000);
  if (question != nullptr) {
    Sleep(300);  // let the question paint
    Show("page 100 scope");
    wizard::AnswerScopeQuestion(question);
  }
  HWND sheet = wizard::WaitForSheet(setup.id());
  if (sheet == nullptr) return Fail("no wizard");
  bool walked = wizard::WalkToReady(sheet, [](int id) {
    Sleep(300);  // let the page paint
    Show(PageLine(id));
  });
  if (!walked) return Fail("the wizard stopped before its last page");
  wizard::Press(sheet, PSBTN_FINISH);
  if (driver::WaitForDialog("Tavlo Installation", IDC_PROGRESS_CANCEL, setup.id()) != nullptr)
    Show("progress");
  int code = setup.WaitForExit(120000);
  for (const char* launched : {"TavloGame", "Notepad"}) {
    HWND window = driver::WaitForWindow(launched, nullptr, driver::AnyProcess, 10000);
    if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
  }
  printf("exit %d\n", code);
  return 0;
}
