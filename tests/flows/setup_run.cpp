#include "tests/flows/setup_run.h"

#include "tests/support/host_path.h"

SetupRun::SetupRun(const std::string& arguments, const std::string& program)
    : ProgramRun(program.empty() ? HostPath(SETUP_EXE_PATH) : program, arguments) {}
