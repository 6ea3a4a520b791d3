#include "tests/flows/setup_run.h"

#include "tests/support/host_path.h"

SetupRun::SetupRun(const std::string& arguments)
    : ProgramRun(HostPath(SETUP_EXE_PATH), arguments) {}
