/*
 * Runs the INI reader over two tables, one of texts with the value a lookup must give, the other
 * of texts that must throw a Failure with an exact kind and message. A table row becomes a test of
 * its own, named after the row. The text is passed in memory together with a path, which the
 * messages quote. The failure kinds carry the names of Python's configparser and codec exceptions,
 * and bad lines are quoted the way Python's repr does it, which the last test checks directly.
 */
#include "core/ini.hpp"

#include <gtest/gtest.h>

#include "core/failure.hpp"

namespace kr::core {
namespace {

// The expected messages below spell this path out, so changing it means changing them too.
const std::string SRC = "/data/config.ini";

struct ValueCase {
  // Becomes part of the gtest test name, so it must be unique within its table and consist of
  // letters, digits and underscores.
  const char* name;
  std::string text;
  const char* section;
  const char* key;
  // No value means that the lookup finds nothing, which differs from "" for a key that is present
  // with nothing after its separator.
  std::optional<std::string> expected;
};

class IniValues : public testing::TestWithParam<ValueCase> {};

TEST_P(IniValues, Reads) {
  const auto& c = GetParam();
  EXPECT_EQ(IniFile::parse(c.text, SRC).get(c.section, c.key), c.expected);
}

// Keys are matched without regard to case, Cyrillic ones included, but section names are not.
// Whichever of ':' and '=' comes first splits the line, so a:b=c gives a the value b=c. A '#'
// after a value belongs to the value; a comment has to start its line, apart from indentation.
// Indented lines continue the value: "e", "u", a blank line and "w" become "e\nu\n\nw", with the
// inner blank kept and the trailing one dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, IniValues,
    testing::Values(
        ValueCase{"equals", "[STALZONE]\nregion = eu\n", "STALZONE", "region", "eu"},
        ValueCase{"colon_and_key_case", "[STALZONE]\nRegion: na \n", "STALZONE", "region", "na"},
        ValueCase{"lookup_key_case", "[STALZONE]\nregion = eu\n", "STALZONE", "REGION", "eu"},
        ValueCase{"section_case_matters", "[stalzone]\nregion = eu\n", "STALZONE", "region", std::nullopt},
        ValueCase{"hash_kept_in_value", "[STALZONE]\nregion = eu # note\n", "STALZONE", "region",
                  "eu # note"},
        ValueCase{"default_seen_everywhere", "[DEFAULT]\nregion = ua\n[STALZONE]\n", "STALZONE", "region",
                  "ua"},
        ValueCase{"own_value_before_default", "[DEFAULT]\nregion = ua\n[S]\nregion = kz\n", "S", "region",
                  "kz"},
        ValueCase{"first_separator_wins", "[S]\na:b=c\n", "S", "a", "b=c"},
        ValueCase{"empty_value", "[S]\nregion =\n", "S", "region", ""},
        ValueCase{"comments_and_blank_lines", "# top\n[S]\n\n   ; c\nregion=eu\n", "S", "region", "eu"},
        ValueCase{"text_after_header", "[STALZONE] junk\nregion = eu\n", "STALZONE", "region", "eu"},
        ValueCase{"crlf_lines", "[S]\r\nregion = eu\r\n", "S", "region", "eu"},
        ValueCase{"cr_lines", "[S]\rregion = eu\r", "S", "region", "eu"},
        ValueCase{"continuation_lines", "[S]\nregion = e\n  u\n\n  w\n\n", "S", "region", "e\nu\n\nw"},
        ValueCase{"unicode_spaces_trimmed", "[S]\n\u00a0region\u3000=\u2003eu\u00a0\n", "S", "region", "eu"},
        ValueCase{"missing_key", "[S]\n", "S", "region", std::nullopt},
        ValueCase{"cyrillic_key_case", "[S]\nРегион = eu\n", "S", "регион", "eu"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ini, SectionsAndDefault) {
  const IniFile ini = IniFile::parse("[DEFAULT]\nx=1\n[B]\n[A]\n", SRC);
  // Sections come in file order, not sorted, and DEFAULT is left out although a lookup may name it
  // directly.
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"B", "A"}));
  EXPECT_FALSE(ini.has_section("DEFAULT"));
  EXPECT_TRUE(ini.has_section("A"));
  EXPECT_EQ(ini.get("DEFAULT", "x"), "1");
  // The fallback to DEFAULT needs an existing section: x is set there, yet asking through the
  // unknown C gives nothing.
  EXPECT_EQ(ini.get("C", "x"), std::nullopt);  // no such section
}

struct FaultCase {
  const char* name;
  std::string text;
  const char* kind;
  const char* message;
};

class IniFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(IniFaults, MakeTheFileUnreadable) {
  const auto& c = GetParam();
  // A plain EXPECT_THROW would not give access to the kind and the message, hence the explicit
  // catch.
  try {
    IniFile::parse(c.text, SRC);
    // Without this, a text that parses would let the test pass unnoticed.
    FAIL() << "parsed";
  } catch (const core::Failure& f) {
    EXPECT_EQ(f.kind(), c.kind);
    EXPECT_EQ(f.message(), c.message);
  }
}

// Lines count from 1 and are padded to two places. Lines of neither form are collected into one
// ParsingError, which lists ten and counts the others: twelve bad lines end in "... and 2 more". A
// repeated key is reported in lower case, as 'region' for REGION. In not_utf8 the position is a
// zero-based byte offset: the header with its newline takes 11 bytes and "region = " another 9, so
// the bad byte is at 20.
INSTANTIATE_TEST_SUITE_P(
    Table, IniFaults,
    testing::Values(
        FaultCase{"key_before_section", "region = eu\n[STALZONE]\n", "MissingSectionHeaderError",
                  "File contains no section headers.\nfile: '/data/config.ini', line: 1\n'region = eu\\n'"},
        FaultCase{
            "bom_before_header", "\xEF\xBB\xBF[STALZONE]\nregion = eu\n", "MissingSectionHeaderError",
            "File contains no section headers.\nfile: '/data/config.ini', line: 1\n'\\ufeff[STALZONE]\\n'"},
        FaultCase{
            "key_twice", "[STALZONE]\nregion = eu\nREGION = na\n", "DuplicateOptionError",
            "While reading from '/data/config.ini' [line  3]: option 'region' in section 'STALZONE' already exists"},
        FaultCase{
            "default_key_twice", "[DEFAULT]\na=1\nA=2\n", "DuplicateOptionError",
            "While reading from '/data/config.ini' [line  3]: option 'a' in section 'DEFAULT' already exists"},
        FaultCase{"default_header_twice", "[DEFAULT]\na=1\n[S]\n[DEFAULT]\nb=2\n", "DuplicateSectionError",
                  "While reading from '/data/config.ini' [line  4]: section 'DEFAULT' already exists"},
        FaultCase{"section_twice", "[STALZONE]\n[A]\n[STALZONE]\n", "DuplicateSectionError",
                  "While reading from '/data/config.ini' [line  3]: section 'STALZONE' already exists"},
        FaultCase{
            "lines_of_neither_form", "[STALZONE]\nregion\nfoo bar\n", "ParsingError",
            "Source contains parsing errors: '/data/config.ini'\n\t[line  2]: 'region\\n'\n\t[line  3]: 'foo bar\\n'"},
        FaultCase{
            "ten_bad_lines_all_listed", "[S]\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", "ParsingError",
            "Source contains parsing errors: '/data/config.ini'\n\t[line  2]: '1\\n'\n\t[line  3]: '2\\n'\n\t[line  4]: '3\\n'\n\t[line  5]: '4\\n'\n\t[line  6]: '5\\n'\n\t[line  7]: '6\\n'\n\t[line  8]: '7\\n'\n\t[line  9]: '8\\n'\n\t[line 10]: '9\\n'\n\t[line 11]: '10\\n'"},
        FaultCase{
            "past_ten_bad_lines_only_counted", "[S]\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n", "ParsingError",
            "Source contains parsing errors: '/data/config.ini'\n\t[line  2]: '1\\n'\n\t[line  3]: '2\\n'\n\t[line  4]: '3\\n'\n\t[line  5]: '4\\n'\n\t[line  6]: '5\\n'\n\t[line  7]: '6\\n'\n\t[line  8]: '7\\n'\n\t[line  9]: '8\\n'\n\t[line 10]: '9\\n'\n\t[line 11]: '10\\n'\n\t... and 2 more"},
        FaultCase{"empty_key", "[S]\n= x\n", "ParsingError",
                  "Source contains parsing errors: '/data/config.ini'\n\t[line  2]: '= x\\n'"},
        FaultCase{"quote_in_bad_line", "[S]\nit's\n", "ParsingError",
                  "Source contains parsing errors: '/data/config.ini'\n\t[line  2]: \"it's\\n\""},
        FaultCase{"empty_brackets", "[]\n", "MissingSectionHeaderError",
                  "File contains no section headers.\nfile: '/data/config.ini', line: 1\n'[]\\n'"},
        FaultCase{"not_utf8", "[STALZONE]\nregion = \xff\n", "UnicodeDecodeError",
                  "'utf-8' codec can't decode byte 0xff in position 20: invalid start byte"}),
    [](const auto& info) { return std::string(info.param.name); });

// Single quotes are the rule; double quotes are chosen when the text holds a single quote and no
// double one. With both present, single quotes return and the inner one is escaped. A no-break
// space is escaped like a control character, while a printable letter such as Ж stays.
TEST(PythonRepr, Quoting) {
  EXPECT_EQ(python_repr("a'b"), "\"a'b\"");
  EXPECT_EQ(python_repr("a'b\""), "'a\\'b\"'");
  EXPECT_EQ(python_repr("x\t\x01\u00a0Ж\\"), "'x\\t\\x01\\xa0Ж\\\\'");
}

}  // namespace
}  // namespace kr::core
