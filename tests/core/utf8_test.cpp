#include "core/utf8.hpp"

#include <gtest/gtest.h>

namespace kr::core {
namespace {

TEST(Utf8Fault, PythonMessages) {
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

}  // namespace
}  // namespace kr::core
