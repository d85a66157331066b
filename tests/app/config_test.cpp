/*
 * Checks which region load_config returns for different contents of config.ini and when it reports
 * a fault. A table runs through short texts, and separate tests fix the exact dialog text, the
 * handling of special files and the length of the message for a file full of bad lines. Each test
 * works in a temporary folder and passes a recorder for the dialogs, so they can be counted and
 * read afterwards.
 */
#include "app/config.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ini.hpp"
#include "core/user_file.hpp"
#include "core/utf16.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace kr::app {
namespace {

using testing_files::TempFolder;
using testing_files::write_file;

struct RegionCase {
  // Also becomes the test's name, so it must be unique in the table and made of letters, digits
  // and underscores.
  const char* name;
  std::optional<std::string> file;  // no value: no config.ini
  const char* region;
  bool dialog;
};

class LoadConfig : public testing::TestWithParam<RegionCase> {};

TEST_P(LoadConfig, RegionAndDialog) {
  const auto& c = GetParam();
  TempFolder dir;
  const auto file = dir.path() / "config.ini";
  if (c.file) write_file(file, *c.file);
  core::RecordingDialogs dialogs;
  EXPECT_EQ(load_config(file, dialogs), c.region);
  const auto shown = dialogs.shown();
  // An assertion that stops the test, because shown[0] below would be out of range if the expected
  // dialog were absent.
  ASSERT_EQ(shown.size(), c.dialog ? 1u : 0u);
  if (c.dialog) {
    EXPECT_EQ(shown[0].kind, core::RecordingDialogs::Kind::error);
    EXPECT_EQ(shown[0].title, "config.ini");
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(shown[0].message.rfind("Не удалось прочитать config.ini:\n\n", 0), 0u) << shown[0].message;
  }
}

// Rows without a dialog show the reading rules: key names ignore case but section names do not,
// values are trimmed and upper-cased in full Unicode ("straße" gives "STRASSE"), a value of only a
// no-break space counts as empty, and [DEFAULT] lends its region only when [STALZONE] exists. Rows
// with a dialog are texts the reader rejects as a whole: the region falls back to "RU" even where
// a good line came first, as in key_twice. In not_utf8 the byte E9 opens a multi-byte sequence
// that "u" cannot continue.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadConfig,
    testing::Values(RegionCase{"no_file", std::nullopt, "RU", false},
                    RegionCase{"eu", "[STALZONE]\nregion = eu\n", "EU", false},
                    RegionCase{"key_case_and_colon", "[STALZONE]\nRegion: na \n", "NA", false},
                    RegionCase{"empty_value", "[STALZONE]\nregion =\n", "RU", false},
                    RegionCase{"blank_value", "[STALZONE]\nregion = \u00a0\n", "RU", false},
                    RegionCase{"no_key", "[STALZONE]\nother = 1\n", "RU", false},
                    RegionCase{"lower_case_section", "[stalzone]\nregion = eu\n", "RU", false},
                    RegionCase{"from_default", "[DEFAULT]\nregion = ua\n[STALZONE]\n", "UA", false},
                    RegionCase{"default_without_section", "[DEFAULT]\nregion = ua\n", "RU", false},
                    RegionCase{"inline_hash_kept", "[STALZONE]\nregion = eu # note\n", "EU # NOTE", false},
                    RegionCase{"inner_space_kept", "[STALZONE]\nregion = e u\n", "E U", false},
                    RegionCase{"unicode_upper", "[STALZONE]\nregion = straße\n", "STRASSE", false},
                    RegionCase{"empty_file", "", "RU", false},
                    RegionCase{"key_before_section", "region = eu\n[STALZONE]\n", "RU", true},
                    RegionCase{"key_twice", "[STALZONE]\nregion = eu\nregion = na\n", "RU", true},
                    RegionCase{"default_header_twice", "[DEFAULT]\nregion = ua\n[DEFAULT]\n[STALZONE]\n",
                               "RU", true},
                    RegionCase{"not_utf8", "[STALZONE]\nregion = \xe9u\n", "RU", true},
                    RegionCase{"bom_before_header", "\xEF\xBB\xBF[STALZONE]\nregion = eu\n", "RU", true},
                    RegionCase{"line_of_neither_form", "[STALZONE]\nregion eu\n", "RU", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadConfigText, FaultFollowsTwoLineBreaks) {
  TempFolder dir;
  const auto file = dir.path() / "config.ini";
  write_file(file, "[STALZONE]\nregion = eu\nregion = na\n");
  core::RecordingDialogs dialogs;
  load_config(file, dialogs);
  EXPECT_EQ(dialogs.shown().at(0).message,
            "Не удалось прочитать config.ini:\n\nWhile reading from " +
                core::python_repr(core::path_utf8(file)) +
                " [line  3]: option 'region' in section 'STALZONE' already exists");
}

// Whatever stands in place of config.ini: never a hang, the region "RU" and one dialog with the reason
// unless the file reads as the right INI text; the file is only read. Run as an ordinary user would.
TEST(LoadConfigText, SpecialFilesAreToldAndLeftAsTheyAre) {
  const std::string good = "[STALZONE]\nregion = eu\nnote = x\n";  // its first half ends in "regio"
  TempFolder dir;
  for (const testing_files::SpecialFile& c : testing_files::SPECIAL_FILES) {
    SCOPED_TRACE(testing_files::special_name(c.kind));
    const auto folder = dir.path() / testing_files::special_name(c.kind);
    std::filesystem::create_directories(folder);
    const auto file = folder / "config.ini";
    if (!testing_files::plant(file, c.kind, good, core::SETTINGS_FILE_BOUND))
      continue;  // a kind of POSIX only
    const std::string before = testing_files::snapshot(file);
    // Region and dialog texts are packed into one string, so a single comparison covers both, and
    // an unexpected dialog shows up as extra text.
    const std::string got = testing_files::run_unprivileged([&] {
      core::RecordingDialogs dialogs;
      std::string out = load_config(file, dialogs) + "|";
      for (const auto& shown : dialogs.shown()) {
        const std::string lead = "Не удалось прочитать config.ini:\n\n";
        // A wrong title or opening is marked with "?" and keeps its whole message; otherwise the
        // common opening is cut off and only the reason is compared.
        out += shown.title != "config.ini" || shown.message.rfind(lead, 0) != 0
                   ? "?" + shown.message
                   : shown.message.substr(lead.size());
      }
      return out;
    });
    // "<region>|<dialog text after the two line breaks>", P for the path, {repr} for the INI reader's
    // quoted form of it (backslashes doubled)
    std::string expected = testing_files::outcome(
        c, "RU|", "EU|", "RU|Source contains parsing errors: {repr}\n\t[line  2]: 'regio'");
    // Matching the quote together with P leaves a capital P elsewhere in the reason alone; the
    // closing quote stays in place.
    for (std::size_t at; (at = expected.find("'P")) != std::string::npos;)
      expected.replace(at, 2, "'" + core::path_utf8(file));
    if (const std::size_t at = expected.find("{repr}"); at != std::string::npos)
      expected.replace(at, 6, core::python_repr(core::path_utf8(file)));
    EXPECT_EQ(got, expected);
    // Equal snapshots before and after show that loading changed nothing on disk.
    EXPECT_EQ(testing_files::snapshot(file), before);
  }
}

TEST(LoadConfigText, AFileOfManyBadLinesListsAReadableNumberOfThem) {
  TempFolder dir;
  const auto file = dir.path() / "config.ini";
  std::string text = "[STALZONE]\n";
  // Each line is a bare "x" with no delimiter, so each is a parsing error of its own.
  for (int i = 0; i < 200000; ++i) text += "x\n";
  write_file(file, text);
  core::RecordingDialogs dialogs;
  EXPECT_EQ(load_config(file, dialogs), "RU");
  ASSERT_EQ(dialogs.shown().size(), 1u);
  const std::string message = dialogs.shown()[0].message;
  // Two line breaks follow the opening, one comes before each of the ten listed lines and one
  // before the closing count. The breaks inside the quoted lines are escaped and do not count.
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 2 + 10 + 1) << message;
  EXPECT_NE(message.find("\n\t[line 11]: 'x\\n'\n\t... and 199990 more"), std::string::npos) << message;
}

}  // namespace
}  // namespace kr::app
