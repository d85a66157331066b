#include "calculator/calculator_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kr::calculator {
namespace {

namespace fs = std::filesystem;

class CalculatorFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kr_calculator_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "calculator.json";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<CalculatorEntry> read(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
    return read_calculator_file(path_);
  }
  fs::path dir_, path_;
};

TEST_F(CalculatorFile, MissingDamagedOrNotAnArrayGivesNoEntries) {
  EXPECT_TRUE(read_calculator_file(path_).empty());
  EXPECT_TRUE(read(R"({"id": "x1", "name": "A"})").empty());
  EXPECT_TRUE(read("[{").empty());
  EXPECT_TRUE(read("[\"\xff\"]").empty());
}

TEST_F(CalculatorFile, KeepsOnlyRecordsWithIdAndName) {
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
  write_calculator_file(path_, {{"gdj6", "Детектор «Эльбрус»", "gdj6", "0"}});
  std::ifstream in(path_, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(
      text,
      "[\n  {\n    \"id\": \"gdj6\",\n    \"name\": \"Детектор «Эльбрус»\",\n    \"image_id\": \"gdj6\",\n"
      "    \"price\": \"0\"\n  }\n]");
  EXPECT_EQ(read_calculator_file(path_).size(), 1u);
}

TEST(CalculatorAdd, FindsTheSameIdOrACaseFoldedName) {
  const std::vector<CalculatorEntry> entries = {{"a1", "Детектор", "a1", "0"}};
  EXPECT_TRUE(calculator_holds(entries, "a1", "другое"));
  EXPECT_TRUE(calculator_holds(entries, "zz", "ДЕТЕКТОР"));
  EXPECT_FALSE(calculator_holds(entries, "A1", "Детекторы"));
  const core::Json item = core::Json::parse(R"({"id": "x", "name": "X"})");
  EXPECT_EQ(make_calculator_entry(item), (CalculatorEntry{"x", "X", "x", "0"}));
}

}  // namespace
}  // namespace kr::calculator
