#include "setup/handover/start_request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

StartRequest Request(bool readme, bool game, const char* directory) {
  StartRequest request;
  request.readme = readme;
  request.game = game;
  strncpy(request.directory, directory, sizeof request.directory - 1);
  return request;
}

}  // namespace

// What the elevated process sends reads back as it was, for each choice and for the longest
// directory a run can have.
TEST(StartRequest, EveryRequestReadsBackAsItWasSent) {
  const std::string longest(sizeof StartRequest::directory - 1, 'd');
  for (const auto& sent : {Request(true, true, "C:\\Program Files\\Tavlo"),
                           Request(true, false, "D:\\Spiele\\Tavlo \xe9t\xe9"),
                           Request(false, true, longest.c_str())}) {
    SCOPED_TRACE(sent.directory);
    unsigned char bytes[StartRequestSize];
    ASSERT_TRUE(EncodeStartRequest(sent, bytes));
    StartRequest read;
    ASSERT_TRUE(DecodeStartRequest(bytes, sizeof bytes, read));
    EXPECT_EQ(read.readme, sent.readme);
    EXPECT_EQ(read.game, sent.game);
    EXPECT_STREQ(read.directory, sent.directory);
  }
  unsigned char bytes[StartRequestSize];
  EXPECT_FALSE(EncodeStartRequest(Request(false, false, "C:\\Tavlo"), bytes));
  EXPECT_FALSE(EncodeStartRequest(Request(true, true, ""), bytes));
  EXPECT_FALSE(EncodeStartRequest(Request(true, true, "C:\\Ta\nvlo"), bytes));
}

// The first process starts nothing from a message the elevated one could not have sent:
// each row spoils a well-formed message in one way; the result it read is left as it was.
TEST(StartRequest, AMalformedMessageAsksForNothing) {
  unsigned char good[StartRequestSize];
  ASSERT_TRUE(EncodeStartRequest(Request(true, true, "C:\\Tavlo"), good));
  const size_t directoryAt = 8;
  const struct {
    const char* what;
    size_t at;  // the byte changed
    unsigned char value;
  } spoiled[] = {
      {"another mark", 0, 'X'},
      {"another version", 3, '2'},
      {"no flag", 4, 0},
      {"a flag of no meaning", 4, 4},
      {"a flag in a higher byte", 7, 1},
      {"an empty directory", directoryAt, 0},
      {"a control character", directoryAt + 2, '\t'},
      {"text after the terminator", directoryAt + 20, 'x'},
      {"no terminator", StartRequestSize - 1, 'x'},
  };
  for (const auto& s : spoiled) {
    SCOPED_TRACE(s.what);
    unsigned char bytes[StartRequestSize];
    memcpy(bytes, good, sizeof bytes);
    bytes[s.at] = s.value;
    if (s.at == StartRequestSize - 1) memset(bytes + directoryAt, 'x', StartRequestSize - directoryAt);
    StartRequest read = Request(false, false, "unchanged");
    EXPECT_FALSE(DecodeStartRequest(bytes, sizeof bytes, read));
    EXPECT_FALSE(read.readme || read.game);
    EXPECT_STREQ(read.directory, "unchanged");
  }
  StartRequest read;
  EXPECT_FALSE(DecodeStartRequest(good, sizeof good - 1, read));
  unsigned char longer[StartRequestSize + 1] = {};
  memcpy(longer, good, sizeof good);
  EXPECT_FALSE(DecodeStartRequest(longer, sizeof longer, read));
  EXPECT_FALSE(DecodeStartRequest(good, 0, read));
  EXPECT_TRUE(DecodeStartRequest(good, sizeof good, read));
}
