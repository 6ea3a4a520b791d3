// The claim that one Setup or Uninstall runs at a time, within one process: the flows show it
// between the real programs.
#include "recovery/single_run.h"

#include <gtest/gtest.h>

TEST(SingleRun, TheClaimIsHeldUntilItsOwnerGoes) {
  {
    RunClaim first;
    ASSERT_TRUE(first.Take());
    RunClaim second;
    EXPECT_FALSE(second.Take());
    EXPECT_FALSE(second.ShareWithChildren()) << "a claim not held cannot be shared";
    EXPECT_TRUE(first.ShareWithChildren());
  }
  RunClaim later;
  EXPECT_TRUE(later.Take());
}
