#include "radar/watchlist_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/failure.hpp"

namespace kr::radar {
namespace {

namespace fs = std::filesystem;
using core::Json;

class WatchlistFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kr_watchlist_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "watchlist.json";
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_, path_;
};

TEST_F(WatchlistFile, ReadsEachKindOfContent) {
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // no value: no file
    WatchlistRead::Status status;
    std::size_t items;
  };
  const Case cases[] = {
      {"no file leaves the list", std::nullopt, WatchlistRead::Status::missing, 0},
      {"an object is not used", R"({"id": "x"})", WatchlistRead::Status::not_array, 0},
      {"a number is not used", "5", WatchlistRead::Status::not_array, 0},
      {"bad JSON empties the list", "[{", WatchlistRead::Status::damaged, 0},
      {"bad UTF-8 empties the list", "[\"\xff\"]", WatchlistRead::Status::damaged, 0},
      {"an empty array loads as empty", "[]", WatchlistRead::Status::loaded, 0},
      {"elements that are no records are left out",
       R"([{"id": "a", "name": "A"}, 5, "x", null, [1], {"name": "no id", "note": 1}])",
       WatchlistRead::Status::loaded, 2},
  };
  for (const auto& c : cases) {
    fs::remove(path_);
    if (c.bytes) write(*c.bytes);
    const WatchlistRead read = read_watchlist_file(path_);
    EXPECT_EQ(read.status, c.status) << c.name;
    EXPECT_EQ(read.items.size(), c.items) << c.name;
  }
}

TEST_F(WatchlistFile, ReadingKeepsARecordWithItsUnknownKeysInPlaceAndLeavesTheFileAlone) {
  const std::string bytes = R"([7, {"note": "x", "id": "a", "name": "A", "max_buy_price": 5.5, "z": [1]}])";
  write(bytes);
  const WatchlistRead read = read_watchlist_file(path_);
  ASSERT_EQ(read.items.size(), 1u);
  EXPECT_EQ(read.items[0].dump(), R"({"note":"x","id":"a","name":"A","max_buy_price":5.5,"z":[1]})");
  EXPECT_EQ(this->read(path_), bytes);
}

TEST_F(WatchlistFile, AFolderInPlaceOfTheFileCountsAsMissing) {
  fs::create_directories(path_);
  EXPECT_EQ(read_watchlist_file(path_).status, WatchlistRead::Status::missing);
}

TEST_F(WatchlistFile, WritesRecordsInTheirKeyOrderWithRawUnicodeAndFloatLimits) {
  Json item = make_watch_item("gdj6", "Детектор узкого диапазона «Эльбрус»");
  item["max_buy_price"] = 25000000.0;
  Json extra = Json::object();
  extra["name"] = "B";
  extra["id"] = "b";
  extra["note"] = Json::array({1, 2});
  write_watchlist_file(path_, {item, extra});
  EXPECT_EQ(read(path_),
            "[\n"
            "  {\n"
            "    \"id\": \"gdj6\",\n"
            "    \"name\": \"Детектор узкого диапазона «Эльбрус»\",\n"
            "    \"max_buy_price\": 25000000.0\n"
            "  },\n"
            "  {\n"
            "    \"name\": \"B\",\n"
            "    \"id\": \"b\",\n"
            "    \"note\": [\n"
            "      1,\n"
            "      2\n"
            "    ]\n"
            "  }\n"
            "]");
  write_watchlist_file(path_, {});
  EXPECT_EQ(read(path_), "[]");
}

TEST_F(WatchlistFile, AFailedWriteThrows) {
  fs::create_directories(path_ / "in_the_way");
  EXPECT_THROW(write_watchlist_file(path_, {make_watch_item("a", "A")}), core::Failure);
}

TEST_F(WatchlistFile, KeepsACopyOfADamagedFile) {
  write("{not json");
  keep_damaged_copy(path_);
  EXPECT_EQ(read(dir_ / "watchlist.json.damaged"), "{not json");
}

TEST(WatchItem, ReadsIdNameAndLimitOfAnyStoredShape) {
  EXPECT_EQ(watch_item_id(Json::parse(R"({"id": "gdj6"})")), "gdj6");
  EXPECT_EQ(watch_item_id(Json::parse(R"({"id": 17})")), "17");
  EXPECT_EQ(watch_item_id(Json::parse(R"({"name": "x"})")), std::nullopt);
  EXPECT_EQ(watch_item_id(Json(5)), std::nullopt);
  EXPECT_EQ(watch_item_name(Json::parse(R"({"name": "А"})")), "А");
  EXPECT_EQ(watch_item_name(Json::parse(R"({"id": "a"})")), "");
  EXPECT_EQ(watch_item_name(Json("text")), "");

  struct Case {
    const char* name;
    const char* record;
    std::string entry_text;
  };
  const Case cases[] = {
      {"no limit", R"({"id": "a"})", ""},
      {"empty text is no limit", R"({"max_buy_price": ""})", ""},
      {"zero is no limit", R"({"max_buy_price": 0})", ""},
      {"a fraction is cut toward zero", R"({"max_buy_price": 1500.75})", "1500"},
      {"a float limit shows its digits", R"({"max_buy_price": 25000000.0})", "25000000"},
      {"numeric text is read", R"({"max_buy_price": "1200.9"})", "1200"},
      {"words are no limit", R"({"max_buy_price": "abc"})", ""},
      {"true is no limit", R"({"max_buy_price": true})", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(limit_entry_text(Json::parse(c.record)), c.entry_text) << c.name;
}

TEST(LimitInput, ReadsTheUsersPriceText) {
  using S = LimitInput::Status;
  struct Case {
    const char* name;
    std::string text;
    S status;
    double value;
  };
  const Case cases[] = {
      {"money text with spaces and rouble sign", "25 000 000 ₽", S::ok, 25000000},
      {"decimal comma with surrounding blanks", "  1500,75 ", S::ok, 1500.75},
      {"exponent", "2.5e3", S::ok, 2500},
      {"comma is never a thousands separator", "25,000,000", S::unreadable, 0},
      {"a word", "много", S::unreadable, 0},
      {"empty", "", S::unreadable, 0},
      {"two points", "1.2.3", S::unreadable, 0},
      {"infinity by name", "inf", S::unreadable, 0},
      {"not a number by name", "nan", S::unreadable, 0},
      {"an overflowing exponent", "1e400", S::unreadable, 0},
      {"an overflowing exponent the file could not hold", "1e999", S::unreadable, 0},
      {"negative infinity is no number, not a price below zero", "-inf", S::unreadable, 0},
      {"infinity spelt out with the rouble sign", "Infinity ₽", S::unreadable, 0},
      {"a fractional limit keeps its fraction", "0,5", S::ok, 0.5},
      {"underscores", "1_000", S::unreadable, 0},
      {"zero", "0", S::not_positive, 0},
      {"negative", "-5", S::not_positive, -5},
  };
  for (const auto& c : cases) {
    const LimitInput got = parse_limit_input(c.text);
    EXPECT_EQ(got.status, c.status) << c.name;
    if (c.status != S::unreadable) {
      EXPECT_DOUBLE_EQ(got.value, c.value) << c.name;
    }
  }
}

TEST(WholePartText, CutsTowardZeroInPlainDigits) {
  EXPECT_EQ(whole_part_text(1500.75), "1500");
  EXPECT_EQ(whole_part_text(25000000.0), "25000000");
  EXPECT_EQ(whole_part_text(0.4), "0");
  EXPECT_EQ(whole_part_text(-3.9), "-3");
  EXPECT_EQ(whole_part_text(1e20), "100000000000000000000");
}

}  // namespace
}  // namespace kr::radar
