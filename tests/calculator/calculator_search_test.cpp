/*
 * Follows a calculator search from typed text to the record that is added: results are ranked, the
 * chosen one sets the quality box, and choice and quality together give a JSON record. A typed
 * name takes the record_for_custom path instead, which is given the same catalogue and the entries
 * already held. Records are compared as dumped text, so key order counts.
 */
#include "calculator/calculator_search.hpp"

#include <gtest/gtest.h>

namespace kr::calculator {
namespace {

using catalogue::ItemRecord;

std::vector<std::string> names(const std::vector<ItemRecord>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.name);
  return out;
}

// Two names start with "пр" and two hold it further in, so one query shows both groups.
const std::vector<ItemRecord> DATABASE = {
    {"a1", "Апгрейд прицела", "misc"},
    {"p1", "Прицел", "misc"},
    {"p2", "Пружина", "misc"},
    {"f1", "Фильтр противогаза", "misc"},
};

TEST(CalculatorSearch, PrefixesFirstThenInnerMatchesWithTheBuiltInsInFront) {
  EXPECT_TRUE(calculator_search(DATABASE, " п ").empty()) << "one character after trimming";
  EXPECT_EQ(names(calculator_search(DATABASE, "пр")),
            (std::vector<std::string>{"Протоартефакт", "Прицел", "Пружина", "Апгрейд прицела",
                                      "Фильтр противогаза"}));
  EXPECT_EQ(names(calculator_search(DATABASE, "ФИЛЬТР")),
            (std::vector<std::string>{"Фильтр", "Фильтр противогаза"}));
  // Both built-ins are found although the query is longer than either name, with the filter in
  // front. No database name holds the whole query, so no row joins them.
  EXPECT_EQ(names(calculator_search(DATABASE, "протоартефакт фильтр")),
            (std::vector<std::string>{"Фильтр", "Протоартефакт"}));
  // The database already has this name, in capitals, so the built-in is not added beside it.
  const std::vector<ItemRecord> with_proto = {{"x9", "ПРОТОАРТЕФАКТ", ""}};
  EXPECT_EQ(names(calculator_search(with_proto, "прото")), (std::vector<std::string>{"ПРОТОАРТЕФАКТ"}));
}

TEST(CalculatorSearch, TheQualityBoxFollowsTheChosenResult) {
  const ItemRecord proto{PROTOARTIFACT_ID, "Протоартефакт", ""};
  const ItemRecord filter{LOOT_FILTER_ID, "Фильтр", ""};
  const ItemRecord item{"p1", "Прицел", ""};
  // A quality the protoartifact does not offer falls back to "Обычный", as NO_QUALITY does; one it
  // offers, such as "Редкий", is kept.
  auto box = quality_for_choice(&proto, "Легендарный");
  EXPECT_EQ(box.values.size(), 5u);
  EXPECT_EQ(box.current, "Обычный");
  EXPECT_EQ(quality_for_choice(&proto, NO_QUALITY).current, "Обычный");
  EXPECT_EQ(quality_for_choice(&proto, "Редкий").current, "Редкий");
  box = quality_for_choice(&filter, "Редкий");
  EXPECT_EQ(box.values, (std::vector<std::string>{NO_QUALITY}));
  EXPECT_EQ(box.current, NO_QUALITY);
  EXPECT_EQ(quality_for_choice(&item, "Легендарный").values.size(), 7u);
  EXPECT_EQ(quality_for_choice(nullptr, "Легендарный").current, "Легендарный");
}

TEST(CalculatorSearch, AddRecordsForEachKindOfResult) {
  // The name alone marks the protoartifact, whatever its case: id x9 gives way to the built-in id,
  // and NO_QUALITY becomes "Обычный".
  EXPECT_EQ(record_for_add({"x9", "протоартефакт", ""}, NO_QUALITY).dump(),
            R"({"id":"calculator:protoartifact:qlt:Обычный","name":"Протоартефакт — Обычный",)"
            R"("image_id":"calculator:protoartifact"})");
  EXPECT_EQ(record_for_add({LOOT_FILTER_ID, "Фильтр", ""}, "Редкий").dump(),
            R"({"id":"calculator:loot-filter","name":"Фильтр"})");
  EXPECT_EQ(record_for_add({"p1", "Прицел", "misc"}, "Редкий").dump(),
            R"({"id":"p1:qlt:Редкий","name":"Прицел — Редкий","image_id":"p1"})");
  EXPECT_EQ(record_for_add({"p1", "Прицел", "misc"}, NO_QUALITY).dump(),
            R"({"id":"p1","name":"Прицел","category":"misc"})");
}

TEST(CalculatorSearch, TypedNamesBecomeCatalogueVariantsOrCustomEntriesOnce) {
  // A fixed id source makes the custom id predictable: "custom:" followed by 00ff.
  const auto id = [] { return std::string("00ff"); };
  std::vector<CalculatorEntry> items;
  EXPECT_EQ(record_for_custom(std::nullopt, NO_QUALITY, DATABASE, items, id).outcome,
            CustomAdd::Outcome::nothing);
  EXPECT_EQ(record_for_custom("   ", NO_QUALITY, DATABASE, items, id).outcome, CustomAdd::Outcome::nothing);
  auto custom = record_for_custom(" Моя вещь ", "Редкий", DATABASE, items, id);
  ASSERT_EQ(custom.outcome, CustomAdd::Outcome::add);
  EXPECT_EQ(custom.record.dump(), R"({"id":"custom:00ff","name":"Моя вещь — Редкий"})");
  // The list must hold this entry before the next call, which expects a duplicate for the same
  // name in capitals with the same quality.
  items.push_back(make_calculator_entry(custom.record));
  EXPECT_EQ(record_for_custom("МОЯ ВЕЩЬ", "Редкий", DATABASE, items, id).outcome,
            CustomAdd::Outcome::duplicate);
  // The typed name finds p1 whatever its case. With a quality the variant keeps the typed
  // spelling; without one the catalogue's own record comes back, capital letter and category
  // included.
  EXPECT_EQ(record_for_custom("прицел", "Особый", DATABASE, items, id).record.dump(),
            R"({"id":"p1:qlt:Особый","name":"прицел — Особый","image_id":"p1"})");
  EXPECT_EQ(record_for_custom("прицел", NO_QUALITY, DATABASE, items, id).record.dump(),
            R"({"id":"p1","name":"Прицел","category":"misc"})");
}

TEST(CalculatorSearch, RowIconKeys) {
  // The protoartifact's name decides before the stored image_id "x"; other rows use their
  // image_id, or the id when it is empty.
  EXPECT_EQ(row_image_id({"x", "ПРОТОАРТЕФАКТ — Редкий", "x", "0"}), PROTOARTIFACT_ID);
  EXPECT_EQ(row_image_id({"a:qlt:Редкий", "A — Редкий", "a", "0"}), "a");
  EXPECT_EQ(row_image_id({"a", "A", "", "0"}), "a");
}

}  // namespace
}  // namespace kr::calculator
