#include "common/handover.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Two positive decimal numbers split by a colon, the id within 32 bits and the handle within
// a pointer's size; anything else names no process, and leaves what was read before.
TEST(Handover, ReadsAProcessIdAndAHandleAndNothingElse) {
  const bool wide = sizeof(uintptr_t) > 4;
  const struct {
    const char* value;
    bool read;
    uint32_t processId;
    uintptr_t claim;
  } cases[] = {
      {"1234:88", true, 1234, 88},
      {"4294967295:4294967295", true, 4294967295u, uintptr_t(4294967295u)},
      // A handle too large for a 32-bit program.
      {"7:4294967296", wide, 7, uintptr_t(wide ? uint64_t(1) << 32 : 0)},
      {"4294967296:4", false, 0, 0},
      {"0:4", false, 0, 0},
      {"4:0", false, 0, 0},
      {"", false, 0, 0},
      {":", false, 0, 0},
      {"12", false, 0, 0},
      {"12:", false, 0, 0},
      {":12", false, 0, 0},
      {"1:2:3", false, 0, 0},
      {"-1:2", false, 0, 0},
      {"+1:2", false, 0, 0},
      {"1: 2", false, 0, 0},
      {"0x10:2", false, 0, 0},
      {"2:99999999999999999999999", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Handover read;
    read.processId = 99;
    read.claim = 77;
    EXPECT_EQ(ReadHandover(c.value, strlen(c.value), read), c.read);
    EXPECT_EQ(read.processId, c.read ? c.processId : 99u);
    EXPECT_EQ(read.claim, c.read ? c.claim : 77u);
  }
  // Only the length given counts: the rest of the line after the value is not read.
  Handover read;
  EXPECT_TRUE(ReadHandover("12:34 /S", 5, read));
  EXPECT_EQ(read.claim, 34u);
  EXPECT_FALSE(ReadHandover("12:34 /S", 8, read));
}

// What the first process writes is what the elevated one reads back, and it goes before the
// rest of the line with a blank; a buffer too small says so.
TEST(Handover, TheSwitchWrittenReadsBack) {
  Handover written;
  written.processId = 4294967295u;
  written.claim = UINTPTR_MAX;
  char line[64];
  ASSERT_TRUE(FormatHandover(line, sizeof line, written));
  EXPECT_EQ(std::string(line), "/HANDOVER=4294967295:" + std::to_string(UINTPTR_MAX) + " ");
  const char* value = line + strlen(HandoverSwitch) + 1;
  Handover read;
  ASSERT_TRUE(ReadHandover(value, strlen(value) - 1, read));
  EXPECT_EQ(read.processId, written.processId);
  EXPECT_EQ(read.claim, written.claim);
  char small[20];
  EXPECT_FALSE(FormatHandover(small, sizeof small, written));
}
