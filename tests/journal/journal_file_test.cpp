#include "journal/journal_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/decimal.hpp"
#include "support/temp_folder.hpp"

namespace kr::journal {
namespace {

using core::Decimal;
using core::Json;
namespace fs = std::filesystem;
using testing_files::read_file;
using testing_files::TempFolder;
using testing_files::write_file;

// Dereferences the parse result unchecked, so the text must be a literal that is known to parse.
Decimal dec(const char* text) {
  return *Decimal::parse(text);
}

TEST(JournalFile, WritesEntriesInKeyOrderWithRawUtf8AndNoLastLineBreak) {
  TempFolder dir;
  const fs::path path = dir.path() / "trade_journal.json";
  core::UserFile file(path);
  write_trade_journal(file, {});
  EXPECT_EQ(read_file(path), "[]");
  // Numbers keep their own notation: 1E+3 is not written as 1000. A missing sale becomes null
  // instead of being left out.
  write_trade_journal(
      file, {make_journal_entry("0a1b", "05.03.2025", "Аптечка", dec("2.5"), dec("1500.5"), std::nullopt),
             make_journal_entry("ff00", "06.03.2025", "Бинт", dec("1"), dec("1E+3"), dec("7"))});
  EXPECT_EQ(read_file(path),
            "[\n  {\n    \"id\": \"0a1b\",\n    \"date\": \"05.03.2025\",\n    \"name\": \"Аптечка\",\n"
            "    \"qty\": \"2.5\",\n    \"buy\": \"1500.5\",\n    \"sell\": null\n  },\n"
            "  {\n    \"id\": \"ff00\",\n    \"date\": \"06.03.2025\",\n    \"name\": \"Бинт\",\n"
            "    \"qty\": \"1\",\n    \"buy\": \"1E+3\",\n    \"sell\": \"7\"\n  }\n]");
}

TEST(JournalFile, ReadsAnArrayAsItIsAndAnythingElseAsNothing) {
  TempFolder dir;
  const fs::path path = dir.path() / "trade_journal.json";
  core::UserFile file(path);
  auto read = read_trade_journal(file);
  EXPECT_TRUE(read.rows.empty());
  EXPECT_FALSE(read.damaged) << "a missing file is not damage";

  write_file(path, R"([5, {"qty": "x"}, {"id": "a"}])");
  read = read_trade_journal(file);
  ASSERT_EQ(read.rows.size(), 3u);
  EXPECT_EQ(read.rows[0], Json(5));
  EXPECT_FALSE(read.damaged);

  // Four kinds of damage: no bytes at all, an array cut short, valid JSON that is not an array,
  // and a byte inside a string that is not valid UTF-8.
  for (const char* bytes : {"", "[{", "{\"a\": 1}", "[\"\xff\"]"}) {
    write_file(path, bytes);
    read = read_trade_journal(file);
    EXPECT_TRUE(read.rows.empty()) << bytes;
    EXPECT_TRUE(read.damaged) << bytes;
  }
}

TEST(JournalFile, ADamagedFileIsCopiedBesideItselfBeforeItIsReplaced) {
  TempFolder dir;
  const fs::path path = dir.path() / "trade_journal.json";
  write_file(path, "[{\"id\": \"a\", \"qty\": ");
  core::UserFile file(path);
  const JournalRead read = read_trade_journal(file);
  EXPECT_TRUE(read.damaged);
  EXPECT_FALSE(read.failure);
  EXPECT_EQ(read_file(dir.path() / "trade_journal.json.damaged"), "[{\"id\": \"a\", \"qty\": ");
  write_trade_journal(file, {});
  EXPECT_EQ(read_file(path), "[]");
}

TEST(JournalFile, AHugeNumberCostsOnlyItsOwnEntry) {
  TempFolder dir;
  const fs::path path = dir.path() / "trade_journal.json";
  write_file(path, R"([{"id": "a", "qty": "2", "buy": "5"}, {"id": "h", "qty": 1e400, "buy": "5"}])");
  core::UserFile file(path);
  const JournalRead read = read_trade_journal(file);
  EXPECT_FALSE(read.damaged);
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(stored_decimal(read.rows[1]["qty"]), std::nullopt) << "an infinity is no quantity";
  EXPECT_EQ(stored_decimal(read.rows[0]["qty"]), dec("2"));
  EXPECT_FALSE(fs::exists(dir.path() / "trade_journal.json.damaged"));
}

TEST(JournalFile, AFailedSaveShowsTheJournalBoxAndKeepsTheFile) {
  TempFolder dir;
  const fs::path path = dir.path() / "trade_journal.json";
  // A directory with something in it sits at the target path, so the file cannot be put there.
  fs::create_directories(path / "in_the_way");
  core::RecordingDialogs dialogs;
  core::UserFile file(path);
  EXPECT_FALSE(save_trade_journal(file, {Json(1)}, dialogs));
  const auto shown = dialogs.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, core::RecordingDialogs::Kind::error);
  EXPECT_EQ(shown[0].title, "Журнал");
  EXPECT_EQ(shown[0].message.rfind("Не удалось сохранить журнал:\n", 0), 0u) << shown[0].message;
  EXPECT_TRUE(fs::is_directory(path));
}

TEST(JournalFile, StoredNumbersAreTextOrNumbersThatReadAsFiniteDecimals) {
  struct Case {
    Json value;
    const char* expected;  // nullptr: does not read
  };
  // Outer spaces, underscores between digits and non-ASCII digits are accepted, and 2.50 keeps its
  // last zero. A comma is refused, unlike in the journal form, and true does not pass as 1.
  const Case cases[] = {
      {"1500.5", "1500.5"},
      {" 2.50 ", "2.50"},
      {"1_000", "1000"},
      {"١٢", "12"},
      {12, "12"},
      {2.5, "2.5"},
      {"abc", nullptr},
      {"NaN", nullptr},
      {"Infinity", nullptr},
      {"1,5", nullptr},
      {true, nullptr},
      {nullptr, nullptr},
      {Json::array({1}), nullptr},
  };
  for (const auto& c : cases) {
    const auto read = stored_decimal(c.value);
    if (c.expected == nullptr) {
      EXPECT_FALSE(read.has_value()) << c.value.dump();
    } else {
      ASSERT_TRUE(read.has_value()) << c.value.dump();
      EXPECT_EQ(read->to_string(), c.expected) << c.value.dump();
    }
  }
}

TEST(JournalFile, TodayIsADayMonthYearDate) {
  // The shape is checked and not the value, which depends on the clock.
  const std::string today = local_date_text();
  ASSERT_EQ(today.size(), 10u);
  EXPECT_EQ(today[2], '.');
  EXPECT_EQ(today[5], '.');
}

}  // namespace
}  // namespace kr::journal
