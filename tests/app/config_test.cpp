#include "app/config.hpp"

#include <gtest/gtest.h>

#include "support/temp_folder.hpp"

namespace kr::app {
namespace {

using testing_files::TempFolder;
using testing_files::write_file;

struct RegionCase {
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
  ASSERT_EQ(shown.size(), c.dialog ? 1u : 0u);
  if (c.dialog) {
    EXPECT_EQ(shown[0].kind, core::RecordingDialogs::Kind::error);
    EXPECT_EQ(shown[0].title, "config.ini");
    EXPECT_EQ(shown[0].message.rfind("Не удалось прочитать config.ini:\n\n", 0), 0u) << shown[0].message;
  }
}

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
            "Не удалось прочитать config.ini:\n\nWhile reading from '" + file.string() +
                "' [line  3]: option 'region' in section 'STALZONE' already exists");
}

TEST(LoadConfigText, FolderInPlaceOfFileIsPassedOver) {
  TempFolder dir;
  std::filesystem::create_directory(dir.path() / "config.ini");
  core::RecordingDialogs dialogs;
  EXPECT_EQ(load_config(dir.path() / "config.ini", dialogs), "RU");
  EXPECT_TRUE(dialogs.shown().empty());
}

}  // namespace
}  // namespace kr::app
