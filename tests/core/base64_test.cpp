/*
 * Checks decode_base64 against two tables, one of texts with the exact bytes they must give and
 * one of malformed texts that must give no value at all.
 */
#include "core/base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kr::core {
namespace {

// Keeps a refused text (nullopt) apart from an empty one, so the empty-text case passes only if
// decoding succeeded with zero bytes.
std::optional<std::string> decoded(std::string_view text) {
  auto bytes = decode_base64(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

TEST(DecodeBase64, ReadsEveryPaddingAndSkipsLineBreaks) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string expected;
  };
  // In "aGVsbG8=" the first group gives "hel" and the padded group "bG8=" gives "lo". The last
  // case passes its length, 6, because the string would otherwise end at the NUL byte.
  const Case cases[] = {
      {"empty text is no bytes", "", ""},
      {"no padding", "aGVsbG8h", "hello!"},
      {"one = gives two bytes of the last group", "aGVsbG8=", "hello"},
      {"two = give one byte", "aGVsbA==", "hell"},
      {"line breaks of wrapped text are skipped", "aGVs\nbG8h\r\n", "hello!"},
      {"the whole alphabet, + and / included", "+/+/AAEC", std::string("\xfb\xff\xbf\x00\x01\x02", 6)},
  };
  for (const Case& c : cases) EXPECT_EQ(decoded(c.text), c.expected) << c.name;
}

TEST(DecodeBase64, RefusesWhatIsNotBase64) {
  struct Case {
    const char* name;
    std::string_view text;
  };
  const Case cases[] = {
      {"a character outside the alphabet", "aGVs*G8h"},
      {"a space", "aGVs bG8h"},
      {"the URL-safe alphabet", "aGVs-G8_"},
      {"a cut-off group", "aGVsbG8"},
      {"three =", "aGV==="},
      {"text after padding", "aGVsbA==aGVs"},
      {"padding inside a group", "aG=sbG8h"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_base64(c.text), std::nullopt) << c.name;
}

}  // namespace
}  // namespace kr::core
