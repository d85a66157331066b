/*
 * Checks how the watchlist is read from disk, saved again and interpreted, including the price a
 * user types as a limit. The file tests write raw bytes, read them through a UserFile and then
 * look at the status, the records and the copies left beside the file. The rule behind most of
 * them is that content the list cannot hold is copied before a save may replace it, and that a
 * file which could not be read is not replaced. The last tests need no file and cover single
 * records, limit input and the cutting of fractions.
 */
#include "radar/watchlist_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/failure.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace kr::radar {
namespace {

namespace fs = std::filesystem;
using core::Json;

// Gives each test an empty folder of its own. path_ names a file that does not exist until the
// test writes it.
class WatchlistFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes that run side by side out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("kr_watchlist_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left under the same name, since a leftover copy would
    // change the names given to new ones.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "watchlist.json";
  }
  void TearDown() override { testing_files::remove_tree(dir_); }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // anything reads it. Binary mode keeps them exactly as given.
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
    bool keeps_copy;  // the first save would replace what the list does not hold
  };
  // Content that does not parse is damaged, and valid JSON of another kind is not_array; both
  // leave a copy. An array loads without a copy even when some elements are left out: of the six
  // in the mixed case only the two objects stay, one of them without an id.
  const Case cases[] = {
      {"no file leaves the list", std::nullopt, WatchlistRead::Status::missing, 0, false},
      {"an object is not used", R"({"id": "x"})", WatchlistRead::Status::not_array, 0, true},
      {"a number is not used", "5", WatchlistRead::Status::not_array, 0, true},
      {"bad JSON empties the list", "[{", WatchlistRead::Status::damaged, 0, true},
      {"bad UTF-8 empties the list", "[\"\xff\"]", WatchlistRead::Status::damaged, 0, true},
      {"an empty file is damaged", "", WatchlistRead::Status::damaged, 0, true},
      {"an empty array loads as empty", "[]", WatchlistRead::Status::loaded, 0, false},
      {"elements that are no records are left out",
       R"([{"id": "a", "name": "A"}, 5, "x", null, [1], {"name": "no id", "note": 1}])",
       WatchlistRead::Status::loaded, 2, false},
      {"a limit too large for a double costs nothing else",
       R"([{"id":"x","name":"A","max_buy_price":1e400}, {"id":"y","name":"B"}, {"id":"z","max_buy_price":-1E999}])",
       WatchlistRead::Status::loaded, 3, false},
  };
  for (const auto& c : cases) {
    // The file and its copy both go, so that no case sees the result of the one before.
    fs::remove(path_);
    fs::remove(dir_ / "watchlist.json.damaged");
    if (c.bytes) write(*c.bytes);
    core::UserFile file(path_);
    const WatchlistRead read = read_watchlist_file(file);
    EXPECT_EQ(read.status, c.status) << c.name;
    EXPECT_EQ(read.items.size(), c.items) << c.name;
    EXPECT_EQ(fs::exists(dir_ / "watchlist.json.damaged"), c.keeps_copy) << c.name;
    if (c.keeps_copy) {
      // this-> is needed because the local variable read hides the method of that name.
      EXPECT_EQ(this->read(dir_ / "watchlist.json.damaged"), *c.bytes) << c.name;
    }
    EXPECT_FALSE(file.held()) << c.name;
  }
}

// Only a file that was read and is not a JSON array is taken for damaged; whatever else stands there is
// told and left as it is, and a save never replaces it. Run as an ordinary user would run the program.
TEST_F(WatchlistFile, FilesThatCannotBeReadAreToldAndNeverReplaced) {
  using testing_files::Special;
  using S = WatchlistRead::Status;
  // The truncated kind is expected to hold the first half of this text, as the check of its copy
  // below shows.
  const std::string good = R"([{"id": "a", "name": "A"}, {"id": "b", "name": "B"}])";
  for (const testing_files::SpecialFile& s : testing_files::SPECIAL_FILES) {
    // Taken when read whole, damaged when cut short, else unreadable with the reader's failure; a later
    // save replaces only a link's target and a damaged file.
    const struct {
      Special kind;
      S status;
      std::string failure;  // P for the path
      bool written;         // a later save replaces the file (a link's target)
    } c = {s.kind,
           !s.read()        ? S::unreadable
           : s.read_whole() ? S::loaded
                            : S::damaged,
           s.read() ? "" : s.failure, s.kind == Special::symlink || s.kind == Special::truncated};
    SCOPED_TRACE(testing_files::special_name(c.kind));
    const fs::path folder = dir_ / testing_files::special_name(c.kind);
    fs::create_directories(folder);
    // The save runs as another user, who must be able to create files in this folder. Otherwise a
    // refusal could come from the folder instead of the file under test.
    fs::permissions(folder, fs::perms::all);
    const fs::path path = folder / "watchlist.json";
    if (!testing_files::plant(path, c.kind, good, core::DATA_FILE_BOUND)) continue;  // a kind of POSIX only
    // The user's own files, except the one that stands for another user's.
    if (c.kind != Special::unreadable) testing_files::give_to_unprivileged_user(folder);
    const std::string before = testing_files::snapshot(path);
    // The outcome comes back as one string, status|failure|written or refused, so a single
    // comparison covers both the read and the save that follows it.
    const std::string got = testing_files::run_unprivileged([&] {
      core::UserFile file(path);
      const WatchlistRead read = read_watchlist_file(file);
      std::string out = std::to_string(static_cast<int>(read.status)) + "|" + read.failure + "|";
      try {
        write_watchlist_file(file, {make_watch_item("gdj6", "E")});
        return out + "written";
      } catch (const core::Failure&) {
        return out + "refused";
      }
    });
    // The expected message holds P where the path belongs. Searching for the quote together with
    // the P leaves other capital Ps in the message alone.
    std::string failure = c.failure;
    for (std::size_t at; (at = failure.find("'P")) != std::string::npos;)
      failure.replace(at, 2, "'" + path.string());
    EXPECT_EQ(got, std::to_string(static_cast<int>(c.status)) + "|" + failure + "|" +
                       (c.written ? "written" : "refused"));
    if (!c.written) {
      EXPECT_EQ(testing_files::snapshot(path), before);
    }
    // The save has to go through the link to its target and leave the link itself in place.
    if (c.kind == Special::symlink) {
      EXPECT_TRUE(fs::is_symlink(path));
    }
    if (c.kind == Special::truncated) {
      EXPECT_EQ(read(folder / "watchlist.json.damaged"), good.substr(0, good.size() / 2));
    }
  }
}

// 1e400 is beyond the range of a double. The record still loads, has no limit, and keeps the
// number as it was written.
TEST_F(WatchlistFile, AHugeLimitIsNoLimitAndIsWrittenBackAsItReads) {
  write(
      R"([{"id": "x", "name": "A", "max_buy_price": 1e400}, {"id": "y", "name": "B", "max_buy_price": 5.0}])");
  core::UserFile file(path_);
  const WatchlistRead read = read_watchlist_file(file);
  ASSERT_EQ(read.items.size(), 2u);
  EXPECT_EQ(watch_item_limit(read.items[0]), std::nullopt);
  EXPECT_EQ(limit_entry_text(read.items[0]), "");
  EXPECT_EQ(watch_item_limit(read.items[1]), 5.0);
  write_watchlist_file(file, read.items);
  // Looks for the text itself, because a number that had passed through a double could not come
  // back as 1e400.
  EXPECT_NE(this->read(path_).find("\"max_buy_price\": 1e400"), std::string::npos) << this->read(path_);
  // A new UserFile makes the comparison rest on what reached the disk.
  core::UserFile again(path_);
  EXPECT_EQ(read_watchlist_file(again).items, read.items);
}

// The same damaged content at every start: its one copy is there already.
TEST_F(WatchlistFile, TheSameDamagedContentKeepsOneCopy) {
  // Nothing is saved between the rounds, so each start meets the same bytes and must recognise the
  // copy already made.
  for (int start = 0; start < 3; ++start) {
    write("[{\"id\": \"a\"");
    core::UserFile file(path_);
    EXPECT_EQ(read_watchlist_file(file).status, WatchlistRead::Status::damaged);
  }
  EXPECT_EQ(read(dir_ / "watchlist.json.damaged"), "[{\"id\": \"a\"");
  EXPECT_FALSE(fs::exists(dir_ / "watchlist.json.damaged.2"));
}

TEST_F(WatchlistFile, EachDamagedStartKeepsACopyOfItsOwn) {
  // Three different contents, so each needs a copy under the next free name. "5" is valid JSON but
  // no array, and is kept like the broken ones.
  for (const std::string bytes : {"{not json", "[{\"id\": ", "5"}) {
    write(bytes);
    core::UserFile file(path_);
    read_watchlist_file(file);
    // Replaces the damaged file, after which the copy is the only place that still holds its
    // bytes.
    write_watchlist_file(file, {make_watch_item("gdj6", "E")});  // what the start-up then does
  }
  EXPECT_EQ(read(dir_ / "watchlist.json.damaged"), "{not json");
  EXPECT_EQ(read(dir_ / "watchlist.json.damaged.2"), "[{\"id\": ");
  EXPECT_EQ(read(dir_ / "watchlist.json.damaged.3"), "5");
}

TEST_F(WatchlistFile, ReadingKeepsARecordWithItsUnknownKeysInPlaceAndLeavesTheFileAlone) {
  // The 7 is left out of the list, yet it stays in the file, since reading alone changes nothing
  // on disk. "note" stands before "id" to show that the key order survives.
  const std::string bytes = R"([7, {"note": "x", "id": "a", "name": "A", "max_buy_price": 5.5, "z": [1]}])";
  write(bytes);
  core::UserFile file(path_);
  const WatchlistRead read = read_watchlist_file(file);
  ASSERT_EQ(read.items.size(), 1u);
  EXPECT_EQ(read.items[0].dump(), R"({"note":"x","id":"a","name":"A","max_buy_price":5.5,"z":[1]})");
  EXPECT_EQ(this->read(path_), bytes);
}

TEST_F(WatchlistFile, WritesRecordsInTheirKeyOrderWithRawUnicodeAndFloatLimits) {
  // The limit is added after id and name and is therefore written last. The second record puts
  // name before id, so a fixed or sorted key order would fail the comparison.
  Json item = make_watch_item("gdj6", "Детектор узкого диапазона «Эльбрус»");
  item["max_buy_price"] = 25000000.0;
  Json extra = Json::object();
  extra["name"] = "B";
  extra["id"] = "b";
  extra["note"] = Json::array({1, 2});
  core::UserFile file(path_);
  write_watchlist_file(file, {item, extra});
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
  // An empty list is written as an empty array, which reads back as loaded and not as damaged.
  write_watchlist_file(file, {});
  EXPECT_EQ(read(path_), "[]");
}

TEST_F(WatchlistFile, AFailedWriteThrows) {
  core::UserFile file(path_);
  // A folder with something in it stands where the file should go, so the save cannot put a file
  // there.
  fs::create_directories(path_ / "in_the_way");
  EXPECT_THROW(write_watchlist_file(file, {make_watch_item("a", "A")}), core::Failure);
}

// An id may be stored as a number and is read as text. A missing id has no value, while a missing
// name is an empty string, and a value that is no object is treated as having neither.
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
  // The entry shows whole units only, so 1500.75 appears as 1500. Numeric text counts as a limit,
  // but true does not count as 1.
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
  // A comma is read as the decimal point, so "1500,75" is 1500.75 while "25,000,000" has two
  // points and is unreadable. Blanks and the rouble sign are ignored. Infinity is refused whether
  // it is spelt out or comes from an exponent too large for a double, and "-inf" is unreadable,
  // not merely below zero.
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
    // The value means something only when the text was a number; the 0 in the unreadable rows is a
    // filler and is not compared.
    if (c.status != S::unreadable) {
      EXPECT_DOUBLE_EQ(got.value, c.value) << c.name;
    }
  }
}

// Cutting differs from rounding down below zero: -3.9 gives -3, not -4.
TEST(WholePartText, CutsTowardZeroInPlainDigits) {
  EXPECT_EQ(whole_part_text(1500.75), "1500");
  EXPECT_EQ(whole_part_text(25000000.0), "25000000");
  EXPECT_EQ(whole_part_text(0.4), "0");
  EXPECT_EQ(whole_part_text(-3.9), "-3");
  // 1e20 does not fit a 64-bit integer, whose limit is near 9.2e18, so the digits cannot be made
  // by converting to one. It must not appear in exponent form either.
  EXPECT_EQ(whole_part_text(1e20), "100000000000000000000");
}

}  // namespace
}  // namespace kr::radar
