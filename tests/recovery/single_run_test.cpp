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
    EXPECT_EQ(second.get(), nullptr) << "a claim not held has nothing to give";
    EXPECT_NE(first.get(), nullptr);
  }
  RunClaim later;
  EXPECT_TRUE(later.Take());
}
