// A journal as a person reads it, for a test's failure message: how the scan judged it,
// where it found damage, and each record (its change, its texts) with the bytes of the one
// it stopped at, so that a failure on a machine nobody can look at later shows what was
// written and by which step.
#pragma once

#include <string>

// The journal's bytes described; "(no file)" when there are none.
std::string DescribeJournal(const std::string& bytes);
