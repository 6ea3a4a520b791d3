// The built Setup.exe running as a process of its own, as a user starts it.
#pragma once

#include <string>

#include "tests/support/program_run.h"

class SetupRun : public ProgramRun {
 public:
  // program: the Windows path of a copy of Setup.exe to run instead of the built one.
  explicit SetupRun(const std::string& arguments = "", const std::string& program = "");
};
