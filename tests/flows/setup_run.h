// The built Setup.exe running as a process of its own, as a user starts it.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/program_run.h"
#include "tests/support/wizard_driver.h"

// What a run does with the question of whom to install for, which a wizard run asks before
// anything else when nothing else decides: answered with its proposal, as a user who
// presses Enter does, or left to the test.
enum class ScopeQuestion { Answer, Leave };

class SetupRun : public ProgramRun {
 public:
  // program: the Windows path of a copy of Setup.exe to run instead of the built one.
  explicit SetupRun(const std::string& arguments = "", const std::string& program = "",
                    RunAs as = DefaultRunAs(),
                    ScopeQuestion question = ScopeQuestion::Answer);
  ~SetupRun();

 private:
  std::atomic<bool> ending_{false};
  std::thread answerer_;
};

// Runs Setup.exe through its wizard to Finish with these choices, but neither the readme nor
// the game (which install nothing); its exit code, or -3 when the wizard did not show.
int InstallWithTheWizard(wizard::Choices choices = wizard::Choices());

// The message a start of Setup.exe shows before its wizard (about the run before it), read
// and closed with OK; "(no message)" when none came.
std::string AcknowledgeMessage(DWORD processId);
