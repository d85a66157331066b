// Conversion between standard UTF-8 and Tcl's internal form (pure; runs in the Tk suite).
#include <gtest/gtest.h>

#include <string>

#include "tk/utf8.hpp"

namespace kr::tk::detail {
namespace {

// One row serves both directions: ToTclForm feeds standard and expects tcl, while FromTclForm
// feeds tcl and expects standard. The rows are not reversible in general, because a replaced byte
// cannot be recovered.
struct Case {
  const char* name;
  // std::string rather than const char*, so that a row can hold a NUL: std::string("a\0b", 3)
  // keeps all three bytes, where a bare literal would end at "a".
  std::string standard;
  std::string tcl;
};

const std::string FFFD = "\xEF\xBF\xBD";

TEST(Utf8, ToTclForm) {
  // Worked example: U+1F525 less 0x10000 is 0xF525; its top ten bits 0x3D give D83D (ED A0 BD),
  // its low ten bits 0x125 give DD25 (ED B4 A5). E2 98 is a valid start cut short, hence one
  // replacement; 90 cannot follow F4, so there each byte fails alone. The literal after \x80 is
  // split because "b" would be read as another hex digit.
  const Case cases[] = {
      {"ASCII is kept", "x]; exec touch pwned; [", "x]; exec touch pwned; ["},
      {"Cyrillic (2 bytes) is kept", "Привет", "Привет"},
      {"U+2622 U+FE0F (3 bytes) is kept", "\xE2\x98\xA2\xEF\xB8\x8F", "\xE2\x98\xA2\xEF\xB8\x8F"},
      {"U+1F525 becomes a surrogate pair", "\xF0\x9F\x94\xA5", "\xED\xA0\xBD\xED\xB4\xA5"},
      {"U+10000, the first above the BMP", "\xF0\x90\x80\x80", "\xED\xA0\x80\xED\xB0\x80"},
      {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},
      {"NUL becomes C0 80", std::string("a\0b", 3),
       "a\xC0\x80"
       "b"},
      {"a pair already split in halves is kept", "\xED\xA0\xBD\xED\xB4\xA5", "\xED\xA0\xBD\xED\xB4\xA5"},
      {"a lone high half is replaced", "\xED\xA0\xBDx", FFFD + "x"},
      {"a lone low half is replaced", "\xED\xB4\xA5", FFFD},
      {"a truncated 3-byte sequence is one replacement", "a\xE2\x98", "a" + FFFD},
      {"a stray continuation byte is replaced", "\x80z", FFFD + "z"},
      {"overlong C0 80 is not NUL in standard UTF-8", "\xC0\x80", FFFD + FFFD},
      {"above U+10FFFF is replaced byte by byte", "\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},
      {"a bad byte inside a sequence keeps the next char", "\xE2\x41", FFFD + "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_tcl_form(c.standard), c.tcl) << c.name;
}

TEST(Utf8, FromTclForm) {
  // A high half pairs only with a low half right after it, so two high halves give two
  // replacements, one per three-byte half.
  const Case cases[] = {
      {"a surrogate pair becomes 4 bytes", "\xF0\x9F\x94\xA5", "\xED\xA0\xBD\xED\xB4\xA5"},
      {"C0 80 becomes NUL", std::string("a\0b", 3),
       "a\xC0\x80"
       "b"},
      {"a 4-byte sequence (accepted by Tcl) is kept", "\xF0\x9F\x94\xA5", "\xF0\x9F\x94\xA5"},
      {"a lone high half at the end is replaced", "x" + FFFD, "x\xED\xA0\xBD"},
      {"two high halves in a row are two replacements", FFFD + FFFD, "\xED\xA0\xBD\xED\xA0\xBD"},
      {"a lone low half is replaced", FFFD, "\xED\xB4\xA5"},
      {"Cyrillic and emoji mixed", "Ц\xF0\x9F\x94\xA5Ж", "Ц\xED\xA0\xBD\xED\xB4\xA5Ж"},
  };
  for (const Case& c : cases) EXPECT_EQ(from_tcl_form(c.tcl), c.standard) << c.name;
}

TEST(Utf8, ValidTextSurvivesTheRoundTrip) {
  // Only valid text belongs here, as replacement loses bytes. The two adjacent 4-byte characters
  // become four halves in a row, which must pair up again in the right order.
  const std::string texts[] = {"",
                               "plain",
                               std::string("\0\0", 2),
                               "🔥☢️ Сталь {}[]$\\\"",
                               "\xF0\x9F\x87\xB7\xF0\x9F\x87\xBA",
                               "a\xF4\x8F\xBF\xBF"};
  for (const std::string& t : texts) EXPECT_EQ(from_tcl_form(to_tcl_form(t)), t);
}

TEST(Utf8, SameInTclFormOnlyForTextThatNeedsNoChange) {
  EXPECT_TRUE(same_in_tcl_form(""));
  EXPECT_TRUE(same_in_tcl_form("abc ☢️ Привет"));
  EXPECT_FALSE(same_in_tcl_form("🔥"));
  EXPECT_FALSE(same_in_tcl_form(std::string("a\0", 2)));
  // False although to_tcl_form keeps these bytes: a split pair is not standard UTF-8, so false
  // does not prove that converting would alter the text.
  EXPECT_FALSE(same_in_tcl_form("\xED\xA0\xBD\xED\xB4\xA5"));
  EXPECT_FALSE(same_in_tcl_form("\xC0\x80"));
  EXPECT_FALSE(same_in_tcl_form("\xFF"));
}

}  // namespace
}  // namespace kr::tk::detail
