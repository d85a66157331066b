#include "journal/journal_table.hpp"

#include <gtest/gtest.h>

namespace kr::journal {
namespace {

using core::Json;

TEST(JournalTable, SoldAndOpenEntriesFillTheirCellsAndTheSummary) {
  const std::vector<Json> rows = {
      Json::parse(R"({"id": "a", "date": "01.02.2025", "name": "Аптечка", "qty": "2", "buy": "100",
                      "sell": "150.5"})"),
      Json::parse(R"({"id": "b", "date": "02.02.2025", "name": "Бинт", "qty": "2,5", "buy": "10",
                      "sell": null})"),
      Json::parse(R"({"id": "c", "name": "Убыток", "qty": 3, "buy": "1000", "sell": "900"})"),
      Json::parse(R"({"id": "d", "name": "Ещё открыт", "qty": "1", "buy": 1500.5, "sell": ""})"),
  };
  const JournalTable table = journal_table(rows);
  ASSERT_EQ(table.rows.size(), 3u) << "\"2,5\" is no stored number";
  using Cells = std::array<std::string, 6>;
  EXPECT_EQ(table.rows[0].cells, (Cells{"01.02.2025", "Аптечка", "2", "100 ₽", "150 ₽", "101 ₽"}));
  EXPECT_EQ(table.rows[1].index, 2u);
  EXPECT_EQ(table.rows[1].cells, (Cells{"", "Убыток", "3", "1 000 ₽", "900 ₽", "-300 ₽"}));
  EXPECT_EQ(table.rows[2].cells, (Cells{"", "Ещё открыт", "1", "1 500 ₽", "Не продано", "—"}));
  EXPECT_EQ(table.realised.to_string(), "-199.0");
  EXPECT_EQ(table.invested.to_string(), "1500.5");
  EXPECT_EQ(table.open_count, 1);
  EXPECT_EQ(
      table.summary,
      "Разница по продажам до комиссии: -199 ₽   •   Открытых покупок: 1   •   Вложено: 1 500 ₽");
}

TEST(JournalTable, ElementsThatDoNotReadGetNoRowAndCountNowhere) {
  const std::vector<Json> rows = {
      Json(5),
      Json::parse(R"({"name": "без количества", "buy": "1"})"),
      Json::parse(R"({"qty": "x", "buy": "1"})"),
      Json::parse(R"({"qty": "1", "buy": "1", "sell": "abc"})"),
      Json::parse(R"({"qty": "Infinity", "buy": "1"})"),
      Json::parse(R"({"qty": "1", "buy": "NaN", "sell": "2"})"),
      Json::parse(R"({"qty": "1", "buy": "2", "sell": " "})"),
  };
  const JournalTable table = journal_table(rows);
  EXPECT_TRUE(table.rows.empty());
  EXPECT_EQ(
      table.summary,
      "Разница по продажам до комиссии: 0 ₽   •   Открытых покупок: 0   •   Вложено: 0 ₽");
}

TEST(JournalTable, ExactDecimalsNeverDriftLikeFloatingPoint) {
  // 0.1 x 3 ten times in floating point is 2.9999999999999996; exactly it is 3.0.
  std::vector<Json> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(Json::parse(R"({"qty": "3", "buy": "0.1"})"));
  EXPECT_EQ(journal_table(rows).invested.to_string(), "3.0");
}

TEST(JournalForm, AcceptsPositiveNumbersAndAnEmptyOrPositiveSale) {
  struct Case {
    const char* name;
    JournalForm form;
    bool accepted;
  };
  const Case cases[] = {
      {"spaces and a decimal comma", {"  Аптечка ", "2,5", "1 500,5", ""}, true},
      {"a sale typed at once", {"Аптечка", "1", "10", "12"}, true},
      {"a blank sale is no sale", {"Аптечка", "1", "10", "   "}, true},
      {"an empty name", {"  ", "1", "10", ""}, false},
      {"quantity 0", {"Аптечка", "0", "10", ""}, false},
      {"a negative quantity", {"Аптечка", "-1", "10", ""}, false},
      {"a quantity that is no number", {"Аптечка", "два", "10", ""}, false},
      {"price 0", {"Аптечка", "1", "0", ""}, false},
      {"a sale of 0", {"Аптечка", "1", "10", "0"}, false},
      {"a sale that is no number", {"Аптечка", "1", "10", "дорого"}, false},
  };
  for (const auto& c : cases) {
    const auto input = read_journal_form(c.form);
    EXPECT_EQ(input.has_value(), c.accepted) << c.name;
  }
  // One accepted case is read again for its values: the name is trimmed, 2,5 becomes 2.5 and the
  // space inside 1 500,5 is dropped.
  const auto input = read_journal_form({"  Аптечка ", "2,5", "1 500,5", ""});
  ASSERT_TRUE(input);
  EXPECT_EQ(input->name, "Аптечка");
  EXPECT_EQ(input->qty.to_string(), "2.5");
  EXPECT_EQ(input->buy.to_string(), "1500.5");
  EXPECT_FALSE(input->sell.has_value());
}

}  // namespace
}  // namespace kr::journal
