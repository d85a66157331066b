/*
 * Checks how faults in UTF-8 are found and worded, and what a single decoding step makes of
 * surrogates. The fault found by first_utf8_fault goes, with the same bytes, to
 * describe_utf8_fault, whose text must match Python's codec messages to the letter.
 */
#include "core/utf8.hpp"

#include <gtest/gtest.h>

namespace kr::core {
namespace {

TEST(Utf8Fault, PythonMessages) {
  // A fault of one byte names the byte's value, and a longer one names a range instead: in
  // "ab\xe2\x82" it covers offsets 2 and 3, hence "bytes in position 2-3".
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"\xff", "'utf-8' codec can't decode byte 0xff in position 0: invalid start byte"},
      {"ab\xe2\x82", "'utf-8' codec can't decode bytes in position 2-3: unexpected end of data"},
      {"\xe2\x82"
       "A",
       "'utf-8' codec can't decode bytes in position 0-1: invalid continuation byte"},
      {"\xed\xa0\x80", "'utf-8' codec can't decode byte 0xed in position 0: invalid continuation byte"},
      {"\xf0\x80\x80", "'utf-8' codec can't decode byte 0xf0 in position 0: invalid continuation byte"},
      {"\xc0\x80", "'utf-8' codec can't decode byte 0xc0 in position 0: invalid start byte"},
      {"ok\xe2", "'utf-8' codec can't decode byte 0xe2 in position 2: unexpected end of data"},
  };
  for (const auto& c : cases) {
    const auto fault = first_utf8_fault(c.bytes);
    ASSERT_TRUE(fault.has_value()) << c.message;
    EXPECT_EQ(describe_utf8_fault(c.bytes, *fault), c.message);
  }
  EXPECT_FALSE(first_utf8_fault("plain \u0416 \U0010FFFF").has_value());
}

// ED A0 BD carries the bits D, 20 and 3D, which make U+D83D. The strict step rejects A0 right
// after ED, so its fault is one byte long; the accepting step takes all three.
TEST(Utf8Step, SurrogatesOnlyWhenAccepted) {
  const std::string high_half = "\xED\xA0\xBD";  // U+D83D on its own
  const Utf8Step strict = decode_utf8_step(high_half, 0);
  EXPECT_FALSE(strict.valid);
  EXPECT_EQ(strict.length, 1u);
  EXPECT_STREQ(strict.reason, "invalid continuation byte");
  const Utf8Step loose = decode_utf8_step(high_half, 0, Utf8Surrogates::accept);
  EXPECT_TRUE(loose.valid);
  EXPECT_EQ(loose.code_point, U'\xD83D');
  EXPECT_EQ(loose.length, 3u);
  // Everything else decodes the same either way.
  for (const std::string bytes : {"\xD0\x96", "\xED\x9F\xBF", "\xF0\x9F\x94\xA5", "\xC0\x80", "\xE2\x98"}) {
    // The samples include U+D7FF (ED 9F BF), the last code point before the surrogates, as well as
    // an invalid start byte and a sequence cut short.
    const Utf8Step a = decode_utf8_step(bytes, 0), b = decode_utf8_step(bytes, 0, Utf8Surrogates::accept);
    EXPECT_EQ(a.valid, b.valid) << bytes;
    EXPECT_EQ(a.code_point, b.code_point) << bytes;
    EXPECT_EQ(a.length, b.length) << bytes;
  }
}

}  // namespace
}  // namespace kr::core
