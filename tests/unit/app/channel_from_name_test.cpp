/*
 * Runs file names through app::ChannelFromFileName and checks either the exact channel text or
 * that none is found.
 */
#include "app/channel_from_name.h"

#include <gtest/gtest.h>

namespace {

struct ChannelCase {
  const wchar_t* file_name;
  const wchar_t* channel;  // null: no channel in the name
};

class ChannelFromFileNameTest : public testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelFromFileNameTest, ReadsTheTagFromTheLast19Characters) {
  auto channel = app::ChannelFromFileName(GetParam().file_name);
  if (!GetParam().channel) {
    // The message, and with it *channel, is evaluated only on failure, when there is a value.
    EXPECT_FALSE(channel.has_value()) << *channel;
    return;
  }
  // ASSERT ends the test here, before an empty optional would be dereferenced.
  ASSERT_TRUE(channel.has_value());
  EXPECT_EQ(*channel, GetParam().channel);
}

// "._", the 12 characters of the channel and "_.exe" make 19; a name needs at least one more in
// front, as "x._EN.0000.0000_.Exe" has. Letter case is kept in the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelFromFileNameTest,
    testing::Values(ChannelCase{L"setup._RU.3001.1001_.exe", L"RU.3001.1001"},
                    ChannelCase{L"setup._ru.1234.5678_.EXE", L"ru.1234.5678"},
                    ChannelCase{L"x._EN.0000.0000_.Exe", L"EN.0000.0000"},
                    ChannelCase{L"setup_RU.3001.1001_.exe", nullptr},
                    ChannelCase{L"._RU.3001.1001_.exe", nullptr},  // exactly 19 characters
                    ChannelCase{L"setup._R1.3001.1001_.exe", nullptr},
                    ChannelCase{L"setup._RU.3001-1001_.exe", nullptr},
                    ChannelCase{L"setup._RU.300A.1001_.exe", nullptr},
                    ChannelCase{L"setup.-RU.3001.1001_.exe", nullptr},
                    ChannelCase{L"setup._RU.3001.1001_.com", nullptr},
                    ChannelCase{L"BrightwallSetup.exe", nullptr}));

}  // namespace
