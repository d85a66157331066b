// Rows of the sales table: the price chain and amount rules, the filters and the period cut, the
// statistics line, the cell texts and the sort keys and orders of the headings.
#include "history/sale_rows.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/fake/history_scripts.hpp"

namespace kr::history {
namespace {

using core::Json;

constexpr double NOW = 1741975509;  // 2025-03-14 18:05:09 UTC

// Handing in the fixed NOW keeps the period cuts independent of the clock. The default filters let
// all rows through.
std::vector<SaleRow> rows_of(const char* raw, SaleFilters filters = {}) {
  return render_rows(Json::parse(raw), filters, NOW);
}

// The keys are tried in the order price, buyoutPrice, finalPrice. Empty values (null, false, 0,
// "", [] and {}) pass on to the next key, but the first other value is final: if it cannot be read
// as a price, the sale is dropped and no later key is tried.
TEST(SaleRows, PriceChainAndAmounts) {
  struct Case {
    const char* name;
    const char* sale;
    // The price is divided by the amount as read, before any cut: 1000 / 2.5 = 400, not 1000 / 2.
    std::optional<double> unit;  // none: left out
    // The whole part of the amount, for display: 2.5 becomes 2 and 0.5 becomes 0. The 0 in the
    // rows without a unit is never compared.
    double amount;
  } cases[] = {
      {"price first", R"({"price": 1000, "buyoutPrice": 5})", 1000, 1},
      {"a price of the text 0 is taken and leaves the sale out", R"({"price": "0", "buyoutPrice": 900})",
       std::nullopt, 0},
      {"the number 0 passes on", R"({"price": 0, "buyoutPrice": 900})", 900, 1},
      {"the empty text passes on", R"({"price": "", "finalPrice": "700"})", 700, 1},
      {"null, false, [] and {} pass on", R"({"price": null, "buyoutPrice": false, "finalPrice": 5})", 5, 1},
      {"blanks only are taken and read as nothing", R"({"price": "  ", "buyoutPrice": 900})", std::nullopt,
       0},
      {"grouped text with a decimal comma", R"({"price": "1 234,5"})", 1234.5, 1},
      {"amount 2.5 divides, shown as 2", R"({"price": 1000, "amount": 2.5})", 400, 2},
      {"amount as text", R"({"price": 1000, "amount": "4"})", 250, 4},
      {"amount missing counts as 1", R"({"price": 300})", 300, 1},
      {"amount null counts as 1", R"({"price": 300, "amount": null})", 300, 1},
      {"amount 0 counts as 1", R"({"price": 300, "amount": 0})", 300, 1},
      {"amount unreadable counts as 1", R"({"price": 300, "amount": "много"})", 300, 1},
      {"amount nan counts as 1", R"({"price": 300, "amount": "nan"})", 300, 1},
      {"a negative amount leaves it out", R"({"price": 300, "amount": -2})", std::nullopt, 0},
      {"amount 0.5 shows 0", R"({"price": 300, "amount": 0.5})", 600, 0},
      {"a negative price leaves it out", R"({"price": -5})", std::nullopt, 0},
      {"nan is no price", R"({"price": "nan", "buyoutPrice": 5})", std::nullopt, 0},
      {"inf is no price", R"({"price": "-inf"})", std::nullopt, 0},
      {"no price key", R"({"amount": 3})", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const std::string raw = std::string("[") + c.sale + "]";
    const std::vector<SaleRow> rows = rows_of(raw.c_str());
    // Has to stop the test on a mismatch, since rows[0] is read below.
    ASSERT_EQ(rows.size(), c.unit ? 1u : 0u) << c.name;
    if (!c.unit) continue;
    EXPECT_DOUBLE_EQ(rows[0].unit, *c.unit) << c.name;
    EXPECT_EQ(rows[0].amount, c.amount) << c.name;
  }
}

TEST(SaleRows, HugeAmountsAreCutWithoutOverflow) {
  const std::vector<SaleRow> rows = rows_of(R"([{"price": 1e30, "amount": 1e20}])");
  ASSERT_EQ(rows.size(), 1u);
  // 1e20 is past the range of a 64-bit integer, so a plain cast to one would be undefined. The
  // double holds this value exactly, hence the full row of zeros.
  EXPECT_EQ(cell_texts(rows[0])[4], "100000000000000000000");
  // 1e30 / 1e20 = 1e10 for one piece.
  EXPECT_EQ(cell_texts(rows[0])[3], "10 000 000 000 ₽");
}

TEST(SaleRows, CellTexts) {
  const std::vector<SaleRow> rows = rows_of(
      R"([{"price": "1 500", "amount": 2.5, "time": "2025-03-14T18:05:09Z"},
          {"price": 8000, "additional": {"qlt": 5, "ptn": 7}},
          {"price": 9, "additional": {"qlt": 7}}])");
  ASSERT_EQ(rows.size(), 3u);
  // The total is the stored price, not unit times shown amount: 600 * 2 would give 1 200 instead
  // of 1 500. Without additional data both quality and upgrade are dashes.
  EXPECT_EQ(cell_texts(rows[0]),
            (std::array<std::string, 6>{"2025-03-14 18:05:09", "—", "—", "600 ₽", "2", "1 500 ₽"}));
  EXPECT_EQ(cell_texts(rows[1]),
            (std::array<std::string, 6>{"—", "Легендарный", "+7", "8 000 ₽", "1", "8 000 ₽"}));
  // 7 has no quality name, so the number itself is shown.
  EXPECT_EQ(cell_texts(rows[2])[1], "7");
  // A sale that has a quality but no ptn counts as +0, unlike one with no additional data at all,
  // which gets a dash.
  EXPECT_EQ(cell_texts(rows[2])[2], "+0");
}

TEST(SaleRows, QualityAndUpgradeFilters) {
  const char* raw = R"([
    {"price": 1},
    {"price": 2, "additional": {"qlt": 0}},
    {"price": 3, "additional": {"qlt": 0, "ptn": "x"}},
    {"price": 4, "additional": {"qlt": 5, "ptn": 7}},
    {"price": 5, "additional": {"qlt": 7}}])";
  // No sale here has an amount, so each unit equals its price and tells which rows passed.
  auto units = [&](SaleFilters f) {
    std::vector<double> out;
    for (const SaleRow& r : rows_of(raw, f)) out.push_back(r.unit);
    return out;
  };
  EXPECT_EQ(units({}), (std::vector<double>{1, 2, 3, 4, 5}));
  // Sale 1 has no quality and must not be taken for one of quality 0.
  EXPECT_EQ(units({"Обычный", ALL, ALL_TIME}), (std::vector<double>{2, 3}));
  EXPECT_EQ(units({ALL, "+0", ALL_TIME}), (std::vector<double>{2, 3, 5}));  // unreadable ptn is +0
  EXPECT_EQ(units({"Легендарный", "+7", ALL_TIME}), (std::vector<double>{4}));
  // The filters must all match: sale 4 has the quality, but its upgrade is +7.
  EXPECT_EQ(units({"Легендарный", "+0", ALL_TIME}), (std::vector<double>{}));
  // The filter compares with the text shown in the cell, so an unnamed quality is found by its
  // number.
  EXPECT_EQ(units({"7", ALL, ALL_TIME}), (std::vector<double>{5}));  // no box offers it; the rule holds
}

TEST(SaleRows, PeriodCut) {
  const Json raw = Json::array({
      Json{{"price", 1}, {"time", NOW - 86400}},                    // exactly at the 24 h cut: stays
      Json{{"price", 2}, {"time", NOW - 86401}},                    // a second earlier: out
      Json{{"price", 3}, {"time", "gestern"}},                      // unreadable: out with a cut
      Json{{"price", 4}},                                           // no time: out with a cut
      Json{{"price", 5}, {"timestamp", (NOW - 2 * 86400) * 1000}},  // ms, 2 days ago
  });
  auto count = [&](const char* period) { return render_rows(raw, {ALL, ALL, period}, NOW).size(); };
  // The limit belongs to the period: an age of exactly 86400 seconds stays, one second more does
  // not.
  EXPECT_EQ(count("24 часа"), 1u);
  // Sales 1, 2 and 5. The last is stored in milliseconds; read as seconds it would lie far in the
  // future.
  EXPECT_EQ(count("3 дня"), 3u);
  // Without a cut the time is not needed, so the unreadable and the missing one stay too.
  EXPECT_EQ(count("Всё время"), 5u);
}

TEST(SaleRows, TheFixtureOfTheFakeService) {
  const Json raw = test::mixed_sale_fixture(static_cast<std::int64_t>(NOW));
  auto count = [&](const char* period) { return render_rows(raw, {ALL, ALL, period}, NOW).size(); };
  EXPECT_EQ(count("Всё время"), 10u);
  EXPECT_EQ(count("24 часа"), 2u);
  EXPECT_EQ(count("3 дня"), 4u);
  EXPECT_EQ(count("7 дней"), 6u);
  EXPECT_EQ(count("30 дней"), 7u);
  EXPECT_EQ(
      statistics_text("Смесь", render_rows(raw, {}, NOW)),
      "Смесь  •  Продаж: 10  •  Медиана: 800 ₽  •  Средняя: 2 034 ₽  •  Мин: 240 ₽  •  Макс: 8 000 ₽");
}

TEST(SaleRows, StatisticsLine) {
  const std::vector<SaleRow> rows =
      rows_of(R"([{"price": 100}, {"price": 1000}, {"price": 300}, {"price": 200}])");
  EXPECT_EQ(
      statistics_text("Аптечка", rows),
      "Аптечка  •  Продаж: 4  •  Медиана: 250 ₽  •  Средняя: 400 ₽  •  Мин: 100 ₽  •  Макс: 1 000 ₽");
  // The count is of sales, not of pieces; a mean past the double range shows a dash.
  const std::vector<SaleRow> huge = rows_of(R"([{"price": 1.5e308, "amount": 3}, {"price": 1.7e308}])");
  EXPECT_NE(statistics_text("", huge).find("Средняя: —"), std::string::npos);
  EXPECT_EQ(statistics_text("", huge).rfind("  •  Продаж: 2  •", 0), 0u);
}

TEST(SaleRows, SortKeysAndOrders) {
  const std::vector<SaleRow> rows = rows_of(R"([
    {"price": 300, "amount": 3, "time": "2025-03-14 18:05", "additional": {"qlt": 2, "ptn": 4}},
    {"price": 100, "time": "2025-03-14 18:05", "additional": {"qlt": 7}},
    {"price": 200, "amount": 2, "additional": {"qlt": 5}},
    {"price": 400, "time": "2025-03-13 10:00"}])");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(sort_value(rows[0], "quality"), SortValue(2.0));
  // -1 puts rows without a named quality below quality 0, so they cannot mix with real ones.
  EXPECT_EQ(sort_value(rows[1], "quality"), SortValue(-1.0));  // "7" has no name
  EXPECT_EQ(sort_value(rows[3], "quality"), SortValue(-1.0));  // "—"
  // No upgrade is likewise -1 and stays apart from +0.
  EXPECT_EQ(sort_value(rows[3], "upgrade"), SortValue(-1.0));
  EXPECT_EQ(sort_value(rows[0], "upgrade"), SortValue(4.0));
  // Dates are compared as text. The dash starts with a byte above the digits in UTF-8, so it ranks
  // above every date.
  EXPECT_EQ(sort_value(rows[2], "date"), SortValue(std::string_view("—")));
  EXPECT_EQ(sort_value(rows[0], "unit"), SortValue(100.0));
  EXPECT_EQ(sort_value(rows[2], "amount"), SortValue(2.0));
  EXPECT_EQ(sort_value(rows[2], "total"), SortValue(200.0));

  using Order = std::vector<std::size_t>;
  // Descending by date: "—" above every date; equal minutes keep their download order both ways.
  EXPECT_EQ(sorted_order(rows, "date", true), (Order{2, 0, 1, 3}));
  EXPECT_EQ(sorted_order(rows, "date", false), (Order{3, 0, 1, 2}));
  // Quality ascending: rows without a named quality first (in download order), then by number.
  EXPECT_EQ(sorted_order(rows, "quality", false), (Order{1, 3, 0, 2}));
  EXPECT_EQ(sorted_order(rows, "quality", true), (Order{2, 0, 1, 3}));
  EXPECT_EQ(sorted_order(rows, "unit", true), (Order{3, 0, 1, 2}));  // 100, 100, 100, 400: stable ties
  // The amounts are 3, 1, 2, 1; the tied rows 1 and 3 stay in download order.
  EXPECT_EQ(sorted_order(rows, "amount", true), (Order{0, 2, 1, 3}));

  // The direction of the first click on a heading: dates and upgrades start with the highest,
  // quality with the lowest.
  EXPECT_TRUE(first_direction_reverse("date"));
  EXPECT_TRUE(first_direction_reverse("upgrade"));
  EXPECT_FALSE(first_direction_reverse("quality"));
  EXPECT_EQ(heading_text(COLUMNS[0], "date", true), "Дата / время ▼");
  EXPECT_EQ(heading_text(COLUMNS[1], "quality", false), "Качество ▲");
  // Only the heading whose key is the sorted one carries an arrow; the direction is ignored for
  // the others.
  EXPECT_EQ(heading_text(COLUMNS[3], "date", true), "Цена за 1 шт.");
}

TEST(SaleRows, PriceTextOfNonFiniteValues) {
  EXPECT_EQ(price_text(12000), "12 000 ₽");
  // Neither infinity nor NaN has digits to group, so both become the dash that the statistics line
  // shows for an overflowed mean.
  EXPECT_EQ(price_text(INFINITY), "—");
  EXPECT_EQ(price_text(NAN), "—");
}

}  // namespace
}  // namespace kr::history
