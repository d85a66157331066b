/*
 * Puts bytes on disk, reads them with read_calculator_file and compares the entries, or saves with
 * write_calculator_file and compares what is on disk. The fixture gives each of its tests a folder
 * of its own, where path_ names the calculator file and copies of damaged files appear beside it.
 * Reads and saves both go through a core::UserFile. The last test needs no file: it checks the
 * lookup by id or name and the entry made from a JSON record.
 */
#include "calculator/calculator_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/failure.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace kr::calculator {
namespace {

namespace fs = std::filesystem;

class CalculatorFile : public testing::Test {
 protected:
  // The process id keeps simultaneous runs apart, the test name keeps tests apart. The folder is
  // removed first because a .damaged copy left by an earlier run with the same process id would
  // change the checks.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kr_calculator_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "calculator.json";
  }
  void TearDown() override { testing_files::remove_tree(dir_); }
  // The stream is a temporary, destroyed at the end of its statement, so the bytes are flushed and
  // the file closed before UserFile reads it. The read's failure is dropped here; tests that need
  // it call read_calculator_file themselves.
  std::vector<CalculatorEntry> read(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
    core::UserFile file(path_);
    return read_calculator_file(file).entries;
  }
  fs::path dir_, path_;
};

TEST_F(CalculatorFile, MissingDamagedOrNotAnArrayGivesNoEntries) {
  core::UserFile missing(path_);
  const CalculatorRead none = read_calculator_file(missing);
  EXPECT_TRUE(none.entries.empty());
  EXPECT_FALSE(none.failure);
  EXPECT_FALSE(fs::exists(dir_ / "calculator.json.damaged"));
  // The order of these three reads matters: copies are numbered as they are made, so the object
  // becomes .damaged, the cut array .damaged.2 and the bad text .damaged.3.
  EXPECT_TRUE(read(R"({"id": "x1", "name": "A"})").empty());
  EXPECT_TRUE(read("[{").empty());
  // The byte 0xFF never occurs in UTF-8, so the array is complete but its text is not valid.
  EXPECT_TRUE(read("[\"\xff\"]").empty());
  // The first change replaces such a file: each one is kept as a copy first, none over an older one.
  EXPECT_EQ(testing_files::read_file(dir_ / "calculator.json.damaged"), R"({"id": "x1", "name": "A"})");
  EXPECT_EQ(testing_files::read_file(dir_ / "calculator.json.damaged.2"), "[{");
  EXPECT_EQ(testing_files::read_file(dir_ / "calculator.json.damaged.3"), "[\"\xff\"]");
}

TEST_F(CalculatorFile, FilesThatCannotBeReadAreToldAndNeverReplaced) {
  using testing_files::Special;
  const std::string good = R"([{"id": "x1", "name": "A", "image_id": "x1", "price": "120"}])";
  for (const testing_files::SpecialFile& s : testing_files::SPECIAL_FILES) {
    // Its entry when read whole, none when cut short (and no failure: a damaged file), none and the
    // failure when not read; a later save replaces only a link's target and a damaged file.
    const struct {
      Special kind;
      std::size_t entries;
      bool failed;   // the read's failure comes back to be shown
      bool written;  // a later save replaces the file (a link's target)
    } c = {s.kind, s.read_whole() ? 1u : 0u, !s.read(),
           s.kind == Special::symlink || s.kind == Special::truncated};
    SCOPED_TRACE(testing_files::special_name(c.kind));
    const fs::path folder = dir_ / testing_files::special_name(c.kind);
    // A folder for each kind keeps its damaged copy or link target away from the next kind; the
    // open permissions let the unprivileged run create files in it.
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);
    const fs::path path = folder / "calculator.json";
    if (!testing_files::plant(path, c.kind, good, core::DATA_FILE_BOUND)) continue;  // a kind of POSIX only
    // The user's own files, except the one that stands for another user's.
    if (c.kind != Special::unreadable) testing_files::give_to_unprivileged_user(folder);
    const std::string before = testing_files::snapshot(path);
    // The outcome comes back as one string of entry count, failure mark and save result: a file
    // cut short gives "0|-|written", one that is not read "0|failed|refused".
    const std::string got = testing_files::run_unprivileged([&] {
      core::UserFile file(path);
      const CalculatorRead read = read_calculator_file(file);
      std::string out = std::to_string(read.entries.size()) + (read.failure ? "|failed|" : "|-|");
      try {
        write_calculator_file(file, {{"gdj6", "E", "gdj6", "0"}});
        return out + "written";
      } catch (const core::Failure&) {
        return out + "refused";
      }
    });
    EXPECT_EQ(got, std::to_string(c.entries) + (c.failed ? "|failed|" : "|-|") +
                       (c.written ? "written" : "refused"));
    if (!c.written) {
      EXPECT_EQ(testing_files::snapshot(path), before);
    }
    // The save must go through the link to its target; replacing the link by a regular file would
    // fail here.
    if (c.kind == Special::symlink) {
      EXPECT_TRUE(fs::is_symlink(path));
    }
  }
}

// 1e400 is past the largest double, about 1.8e308, and is kept as infinity. If it failed the parse
// instead, the whole file would count as damaged and x2 would be lost too.
TEST_F(CalculatorFile, AHugeNumberCostsNoOtherEntry) {
  const auto entries =
      read(R"([{"id": "x1", "name": "A", "price": 1e400}, {"id": "x2", "name": "B", "price": "5"}])");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].price, "inf");  // a price that reads as 0
  EXPECT_EQ(entries[1].price, "5");
  EXPECT_FALSE(fs::exists(dir_ / "calculator.json.damaged"));
}

TEST_F(CalculatorFile, KeepsOnlyRecordsWithIdAndName) {
  // Dropped in turn are a bare number, an empty id, a missing id, an id of 0 and a name that is a
  // list. The record left has neither image_id nor price, which become its id and "0".
  const auto entries = read(R"([{"id": "x1", "name": "A"}, 5, {"id": "", "name": "B"}, {"name": "C"},
                                {"id": 0, "name": "D"}, {"id": "x2", "name": []}])");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], (CalculatorEntry{"x1", "A", "x1", "0"}));
}

TEST_F(CalculatorFile, ConvertsOlderStoredForms) {
  struct Case {
    const char* name;
    const char* element;
    CalculatorEntry expected;
  };
  // A missing price becomes "0", while a stored empty one stays empty. Python writes floats below
  // 1e16 without an exponent, hence the long form of 1e15.
  const Case cases[] = {
      {"bare protoartifact id",
       R"({"id": "pre001", "name": "Протоартефакт"})",
       {PROTOARTIFACT_ID, "Протоартефакт", PROTOARTIFACT_ID, "0"}},
      {"quality variant of the protoartifact",
       R"({"id": "pre001:qlt:Редкий", "name": "Протоартефакт — Редкий", "image_id": "pre001", "price": "5"})",
       {"calculator:protoartifact:qlt:Редкий", "Протоартефакт — Редкий", PROTOARTIFACT_ID, "5"}},
      {"only the first pre001 is replaced",
       R"({"id": "pre001pre001", "name": "X"})",
       {"calculator:protoartifactpre001", "X", "calculator:protoartifactpre001", "0"}},
      {"a custom filter in capitals becomes the built-in filter",
       R"({"id": "custom:ab12", "name": "ФИЛЬТР"})",
       {LOOT_FILTER_ID, "ФИЛЬТР", LOOT_FILTER_ID, "0"}},
      {"a named filter keeps another id but gets the filter icon",
       R"({"id": "f7", "name": "Фильтр"})",
       {"f7", "Фильтр", LOOT_FILTER_ID, "0"}},
      {"an empty stored price stays empty", R"({"id": "a", "name": "A", "price": ""})", {"a", "A", "a", ""}},
      {"a numeric price becomes text", R"({"id": "a", "name": "A", "price": 1500})", {"a", "A", "a", "1500"}},
      {"a float price in Python's digits",
       R"({"id": "a", "name": "A", "price": 1e15})",
       {"a", "A", "a", "1000000000000000.0"}},
      {"a list price in compact JSON text",
       R"({"id": "a", "name": "A", "price": ["ж", 1]})",
       {"a", "A", "a", R"(["ж",1])"}},
      {"an empty image_id falls back to the id",
       R"({"id": "a", "name": "A", "image_id": ""})",
       {"a", "A", "a", "0"}},
  };
  for (const auto& c : cases) {
    const auto entries = read(std::string("[") + c.element + "]");
    ASSERT_EQ(entries.size(), 1u) << c.name;
    EXPECT_EQ(entries[0], c.expected) << c.name;
  }
}

TEST_F(CalculatorFile, WritesTheFourKeysInOrder) {
  core::UserFile file(path_);
  write_calculator_file(file, {{"gdj6", "Детектор «Эльбрус»", "gdj6", "0"}});
  std::ifstream in(path_, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  // Compared byte for byte: two-space indent, Cyrillic left unescaped, no newline after the last
  // bracket.
  EXPECT_EQ(
      text,
      "[\n  {\n    \"id\": \"gdj6\",\n    \"name\": \"Детектор «Эльбрус»\",\n    \"image_id\": \"gdj6\",\n"
      "    \"price\": \"0\"\n  }\n]");
  core::UserFile again(path_);
  EXPECT_EQ(read_calculator_file(again).entries.size(), 1u);
}

TEST(CalculatorAdd, FindsTheSameIdOrACaseFoldedName) {
  const std::vector<CalculatorEntry> entries = {{"a1", "Детектор", "a1", "0"}};
  EXPECT_TRUE(calculator_holds(entries, "a1", "другое"));
  EXPECT_TRUE(calculator_holds(entries, "zz", "ДЕТЕКТОР"));
  // Ids are compared with their case, so A1 is not a1, and a name must match whole: "Детекторы"
  // merely begins with the stored one.
  EXPECT_FALSE(calculator_holds(entries, "A1", "Детекторы"));
  const core::Json item = core::Json::parse(R"({"id": "x", "name": "X"})");
  EXPECT_EQ(make_calculator_entry(item), (CalculatorEntry{"x", "X", "x", "0"}));
}

}  // namespace
}  // namespace kr::calculator
