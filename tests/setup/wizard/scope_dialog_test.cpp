// The question of whom to install for, where it cannot be shown: this test program carries
// none of Setup's dialogs. The question's own answers are driven through the real Setup.exe
// (tests/flows/scope_flow_test.cpp).
#include "setup/wizard/scope_dialog.h"

#include <gtest/gtest.h>

#include "setup/state.h"

namespace {

// A question that never showed is no answer of the user's: Setup must not take it for a
// Cancel (1602) and end as if the user had chosen to.
TEST(ScopeDialog, AQuestionThatCannotBeShownIsNoCancel) {
  setupState.instance = GetModuleHandleA(nullptr);
  for (InstallScope proposed : {InstallScope::AllUsers, InstallScope::CurrentUser})
    EXPECT_EQ(AskScope(nullptr, proposed), ScopeAnswer::NotShown);
}

}  // namespace
