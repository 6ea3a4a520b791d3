// The built Setup.exe running as a process of its own, as a user starts it.
#pragma once

#include <string>

#include "tests/support/program_run.h"

class SetupRun : public ProgramRun {
 public:
  explicit SetupRun(const std::string& arguments = "");
};
