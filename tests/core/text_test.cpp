/*
 * Checks the Unicode text helpers: trimming, blank tests, case mapping and UTF-8 conversion. They
 * treat malformed bytes differently: strip passes them through unchanged, while case mapping and
 * conversion to code points put U+FFFD in their place.
 */
#include "core/text.hpp"

#include <gtest/gtest.h>

namespace kr::core {
namespace {

TEST(Strip, PythonWhiteSpaceSet) {
  EXPECT_EQ(strip(" \u00a0\u2003x y\u3000\x1c\u0085"), "x y");
  EXPECT_EQ(strip("\t\n\x0b\x0c\r\x1d\x1e\x1f\u1680\u2028\u2029\u202f\u205fa"), "a");
  EXPECT_EQ(strip("\u200bx\u200b"), "\u200bx\u200b");  // zero-width space is not white space
  EXPECT_EQ(strip("\ufeffx"), "\ufeffx");              // nor is the byte-order mark
  EXPECT_EQ(strip("   "), "");
  EXPECT_EQ(strip(""), "");
}

TEST(Strip, KeepsInvalidBytesInside) {
  EXPECT_EQ(strip(" \xff a \xfe "), "\xff a \xfe");
  EXPECT_EQ(strip("  \xe2\x80 "), "\xe2\x80");  // a cut U+2000.. sequence is not space
}

TEST(Strip, ViewIsThePartStripKeeps) {
  for (std::string_view text : {" \u00a0x y\u3000", "x", "   ", "", " \xff a \xfe "}) {
    const std::string_view part = strip_view(text);
    EXPECT_EQ(part, strip(text));
    // The view must point into the caller's text, not into a copy. An empty part is exempt because
    // it may point anywhere.
    EXPECT_TRUE(part.empty() ||
                (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size()));
  }
}

TEST(IsBlank, OnlyWhiteSpace) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \u00a0\u3000\t"));
  EXPECT_FALSE(is_blank(" \u200b "));
  EXPECT_FALSE(is_blank(" x "));
}

// Mappings can change the length: one sharp s becomes "SS". Lowering picks the final sigma by its
// place in the word, while casefold gives the ordinary sigma everywhere.
TEST(CaseMapping, FullUnicodeRules) {
  EXPECT_EQ(to_lower("\u0130stanbul"), "i\u0307stanbul");
  EXPECT_EQ(to_lower("\u039f\u0394\u039f\u03a3"), "\u03bf\u03b4\u03bf\u03c2");  // final sigma
  EXPECT_EQ(to_upper("Stra\u00dfe"), "STRASSE");
  EXPECT_EQ(to_upper("\ufb01"), "FI");
  EXPECT_EQ(to_upper("\u0451\u043b\u043a\u0430 eu"), "\u0401\u041b\u041a\u0410 EU");
  EXPECT_EQ(to_lower("\u0401\u041b\u041a\u0410"), "\u0451\u043b\u043a\u0430");
  EXPECT_EQ(casefold("Stra\u00dfe"), "strasse");
  EXPECT_EQ(casefold("\u039f\u0394\u039f\u03a3"), "\u03bf\u03b4\u03bf\u03c3");
}

TEST(CaseMapping, LowerIntoReusedTextIsToLower) {
  const std::string cases[] = {
      "",
      "ABC xyz 09",
      "\u0130stanbul",
      "\u039f\u0394\u039f\u03a3 \u03a3\u039f\u03a3",  // final sigma inside and at the end
      "\u0401\u041b\u041a\u0410 \u0410\u041f\u0422\u0415\u0427\u041a\u0410",
      "\u1e9e \u01c5 \u2126 \u212a \U00010400",  // capital sharp s, title case, signs, Deseret
      std::string(40, 'Q') + "\u0416",           // longer than a short UTF-16 copy
      "a\xffZ\xe2\x82",                          // invalid bytes are replaced first
  };
  // `out` is shared by all cases, so each call has to replace what is there. The empty case comes
  // first and must clear this long text.
  std::string out = "what the text held before, longer than most of the cases";
  for (const std::string& text : cases) {
    to_lower_into(text, out);
    EXPECT_EQ(out, to_lower(text)) << text;
  }
}

TEST(CaseMapping, InvalidBytesBecomeReplacementCharacter) {
  EXPECT_EQ(to_upper("a\xffz"), "A\uFFFDZ");
}

TEST(Utf8, ValidityAndReplacement) {
  EXPECT_TRUE(is_valid_utf8("Детектор «Эльбрус» \U0001F600"));
  EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));  // encoded surrogate
  EXPECT_FALSE(is_valid_utf8("\xc0\x80"));      // overlong
  // These bytes would encode U+110000, one past the last code point.
  EXPECT_FALSE(is_valid_utf8("\xf4\x90\x80\x80"));
  // One U+FFFD per maximal invalid subpart, as Python's errors="replace".
  EXPECT_EQ(replace_invalid_utf8("a\xe2\x82"
                                 "b\xff\xed\xa0\x80\xf0\x9f\x98"),
            "a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
}

TEST(Utf8, CodePointConversion) {
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(to_u32("a\u00e9\U0001F600"), (std::u32string{U'a', U'\u00e9', U'\U0001F600'}));
  EXPECT_EQ(to_u32("a\xff"), (std::u32string{U'a', 0xFFFD}));
  EXPECT_EQ(to_utf8(std::u32string{U'a', 0xD800, 0x110000, U'\U0001F600'}), "a\uFFFD\uFFFD\U0001F600");
}

}  // namespace
}  // namespace kr::core
