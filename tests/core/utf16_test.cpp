/*
 * Checks the conversions between UTF-8 and UTF-16 and the carrying of UTF-8 text in file paths.
 * Well-formed text runs both ways from one table, while broken text has a table for each
 * direction, since a replacement character no longer tells which fault it stood for. The path test
 * ends in a platform branch: wide names on Windows, untouched bytes elsewhere.
 */
#include "core/utf16.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace kr::core {
namespace {

TEST(Utf16, ConvertsBothWaysAndReplacesWhatIsBroken) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"ASCII stays one unit a byte", "watchlist.json", u"watchlist.json"},
      {"Cyrillic two bytes to one unit", "Юля Ёлкина", u"Юля Ёлкина"},
      {"three-byte character", "1\u00a0234\u20bd", u"1\u00a0234\u20bd"},
      {"above U+FFFF a surrogate pair", "\U0001F525 \U0010FFFF", u"\U0001F525 \U0010FFFF"},
      {"empty", "", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.name;
    EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8) << c.name;
  }
}

// One fault is the longest start of a valid sequence, or else a single byte. E2 82 could begin a
// three-byte character, so both bytes become one U+FFFD and the "A" survives. After ED the byte A0
// is not allowed, so ED A0 80 gives three.
TEST(Utf16, FaultsBecomeOneReplacementEach) {
  // Literals are split after some hex escapes because a following letter such as "b" or "A" would
  // be read as another hex digit.
  struct ToUtf16 {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } to_utf16[] = {
      {"invalid start byte",
       "a\xff"
       "b",
       u"a\uFFFDb"},
      {"cut at the end", "Ю\xd0", u"Ю\uFFFD"},
      {"maximal subpart of a broken sequence",
       "\xe2\x82"
       "A",
       u"\uFFFDA"},
      {"an encoded surrogate is three faults", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
  };
  for (const ToUtf16& c : to_utf16) EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.name;

  struct ToUtf8 {
    const char* name;
    std::u16string utf16;
    std::string utf8;
  } to_utf8[] = {
      {"high half alone at the end", std::u16string{u'a', char16_t(0xD83D)}, "a\uFFFD"},
      {"low half alone", std::u16string{char16_t(0xDD25), u'b'}, "\uFFFDb"},
      {"halves in the wrong order", std::u16string{char16_t(0xDD25), char16_t(0xD83D)}, "\uFFFD\uFFFD"},
      {"high half before a plain unit", std::u16string{char16_t(0xD83D), u'Ж'}, "\uFFFDЖ"},
  };
  for (const ToUtf8& c : to_utf8) EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8) << c.name;
}

TEST(Utf16, PathsCarryUtf8TextBothWays) {
  for (const std::string text : {"KovraRadar", "Юля/AppData/Local/KovraRadar", "данные \U0001F525.json"}) {
    const std::filesystem::path path = path_from_utf8(text);
    EXPECT_EQ(path_utf8(path), text);
  }
  const std::filesystem::path joined = path_from_utf8("Пользователь") / path_from_utf8("журнал.json");
  EXPECT_EQ(path_utf8(joined.filename()), "журнал.json");
  EXPECT_EQ(path_utf8(joined.parent_path()), "Пользователь");
#ifdef _WIN32
  EXPECT_EQ(path_from_utf8("Юля").native(), L"Юля");
  EXPECT_EQ(widen("Юля"), L"Юля");
  EXPECT_EQ(narrow(L"Юля"), "Юля");
#else
  // Elsewhere a name's bytes are kept as they are, UTF-8 or not.
  EXPECT_EQ(path_utf8(std::filesystem::path("bad\xff")), "bad\xff");
#endif
}

}  // namespace
}  // namespace kr::core
