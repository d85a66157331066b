// Tests of the lots table sort: reading formatted cells back, the stable order with rows without a number
// last in both directions, the click state and the heading arrows.
#include "ui/main/sort_keys.hpp"

#include <gtest/gtest.h>

namespace kr::ui {
namespace {

// The three rules differ in what they accept. Blanks between digits are dropped for money and
// plain numbers but spoil a percentage, and a decimal comma is read in money and percentages but
// not in plain numbers. Words such as inf and nan give no value, so they can never become a sort
// key.
TEST(CellReaders, TableOfCells) {
  struct Case {
    const char* name;
    CellRule rule;
    const char* cell;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"money: groups of three", CellRule::money, "1 234 568 ₽", 1234568.0},
      {"money: small", CellRule::money, "520 ₽", 520.0},
      {"money: decimal comma", CellRule::money, "1 234,5 ₽", 1234.5},
      {"money: negative zero", CellRule::money, "-0 ₽", -0.0},
      {"money: negative with groups", CellRule::money, "-1 234 567 ₽", -1234567.0},
      {"money: no-break spaces", CellRule::money, "1\u00A0234\u00A0₽", 1234.0},
      {"money: em dash", CellRule::money, "—", std::nullopt},
      {"money: em dash with the sign", CellRule::money, "— ₽", std::nullopt},
      {"money: hyphen", CellRule::money, " - ", std::nullopt},
      {"money: empty", CellRule::money, "", std::nullopt},
      {"money: only the sign", CellRule::money, "₽", std::nullopt},
      {"money: infinity as money writes it", CellRule::money, "inf ₽", std::nullopt},
      {"money: other text", CellRule::money, "abc ₽", std::nullopt},
      {"money: two numbers after removing nothing", CellRule::money, "12\t34 ₽", std::nullopt},
      {"percent: plus sign", CellRule::percentage, "+5.3%", 5.3},
      {"percent: minus", CellRule::percentage, "-12.0%", -12.0},
      {"percent: decimal comma", CellRule::percentage, "12,5%", 12.5},
      {"percent: plus zero", CellRule::percentage, "+0.0%", 0.0},
      {"percent: em dash", CellRule::percentage, "—", std::nullopt},
      {"percent: empty", CellRule::percentage, "", std::nullopt},
      {"percent: blank between digits is not removed", CellRule::percentage, "1 5%", std::nullopt},
      {"percent: nan is no number", CellRule::percentage, "nan%", std::nullopt},
      {"plain: row number", CellRule::plain_number, "12", 12.0},
      {"plain: blanks removed", CellRule::plain_number, " 1 000 ", 1000.0},
      {"plain: white space at the ends", CellRule::plain_number, "\t7\n", 7.0},
      {"plain: exponent", CellRule::plain_number, "1e3", 1000.0},
      {"plain: em dash", CellRule::plain_number, "—", std::nullopt},
      {"plain: empty", CellRule::plain_number, "", std::nullopt},
      {"plain: underscore", CellRule::plain_number, "1_000", std::nullopt},
      {"plain: infinity word", CellRule::plain_number, "inf", std::nullopt},
      {"plain: comma stays", CellRule::plain_number, "1,5", std::nullopt},
      {"plain: hexadecimal", CellRule::plain_number, "0x1A", std::nullopt},
  };
  for (const Case& c : cases) {
    // The optionals are compared with ==, under which -0.0 equals 0.0, so the negative zero case
    // passes with either sign. The other values must match exactly, without a tolerance.
    EXPECT_EQ(read_cell(c.rule, c.cell), c.expected) << c.name;
  }
}

// Texts exactly as money() writes them read back as the signed whole number.
TEST(CellReaders, MoneyTextsReadBack) {
  // The last value lies beyond the range of a 64-bit integer, so reading the digits through one
  // would fail here. 1e20 is exact as a double, which lets the plain comparison hold.
  const std::pair<const char*, double> written[] = {
      {"0 ₽", 0},        {"999 ₽", 999},
      {"1 000 ₽", 1000}, {"12 345 678 ₽", 12345678},
      {"-1 ₽", -1},      {"100 000 000 000 000 000 000 ₽", 1e20},
  };
  for (const auto& [text, value] : written) EXPECT_EQ(parse_money_text(text), value) << text;
}

TEST(LotsColumns, KeysPositionsAndRules) {
  // Asserted, not just expected, because the next lines dereference the result, and an unknown key
  // gives a null pointer, as the last check shows.
  ASSERT_NE(find_lots_column("bid"), nullptr);
  EXPECT_EQ(find_lots_column("bid")->position, 2u);
  EXPECT_EQ(find_lots_column("bid")->title, "Текущая ставка");
  EXPECT_EQ(find_lots_column("deviation")->rule, CellRule::percentage);
  EXPECT_EQ(find_lots_column("number")->rule, CellRule::plain_number);
  EXPECT_EQ(find_lots_column("per_item")->rule, CellRule::money);
  EXPECT_EQ(find_lots_column("price"), nullptr);
}

TEST(KeyFor, ShortRowReadsAsEmpty) {
  // The row has only positions 0 and 1. "amount" still finds its cell and gives 2.0, while
  // "deviation" lies past the end and gets the key of a cell without a number, whose first member
  // is true.
  const std::vector<std::string> row = {"1", "2"};
  EXPECT_EQ(key_for(row, *find_lots_column("amount")), (SortKey{false, 2.0}));
  EXPECT_EQ(key_for(row, *find_lots_column("deviation")), (SortKey{true, 0.0}));
}

using Rows = std::vector<std::vector<std::string>>;

// ids[i] names rows[i], so both lists must be in the same order. The column is dereferenced
// unchecked: pass only keys that find_lots_column knows.
std::vector<std::string> sorted(const std::vector<std::string>& ids, const Rows& rows, const char* column,
                                SortDirection direction) {
  return sort_row_ids(ids, rows, *find_lots_column(column), direction);
}

// The bid is the cell at position 2, so the keys are 5000, none, 1200 and 5000. A stays before D
// in both directions and B stays last, which simply reversing the ascending result would break: it
// would give B, D, A, C.
TEST(SortRowIds, BidExampleBothDirections) {
  const std::vector<std::string> ids = {"A", "B", "C", "D"};
  const Rows rows = {
      {"1", "1", "5 000 ₽"}, {"2", "1", "—"}, {"3", "1", "1 200 ₽"}, {"4", "1", "5 000 ₽"}};
  EXPECT_EQ(sorted(ids, rows, "bid", SortDirection::ascending),
            (std::vector<std::string>{"C", "A", "D", "B"}));
  EXPECT_EQ(sorted(ids, rows, "bid", SortDirection::descending),
            (std::vector<std::string>{"A", "D", "C", "B"}));
}

TEST(SortRowIds, RowsWithoutNumberStayLastInTheirOrder) {
  // The ids starting with n have no number, each for its own reason: a dash, an empty cell, and a
  // row with no cells at all.
  const std::vector<std::string> ids = {"n1", "a", "n2", "b", "n3"};
  const Rows rows = {{"", "", "", "", "", "—"},
                     {"", "", "", "", "", "+5.0%"},
                     {"", "", "", "", "", ""},
                     {"", "", "", "", "", "-12.0%"},
                     {}};
  for (SortDirection d : {SortDirection::ascending, SortDirection::descending}) {
    const auto out = sorted(ids, rows, "deviation", d);
    // Two rows have numbers, so the ones without start at place 2 whatever the direction.
    EXPECT_EQ(std::vector<std::string>(out.begin() + 2, out.end()),
              (std::vector<std::string>{"n1", "n2", "n3"}));
  }
  EXPECT_EQ(sorted(ids, rows, "deviation", SortDirection::ascending)[0], "b");
  EXPECT_EQ(sorted(ids, rows, "deviation", SortDirection::descending)[0], "a");
}

// Sorting by one column and then another gives the second column's order with ties broken by the first.
TEST(SortRowIds, TiesKeepThePreviousOrderInBothDirections) {
  const std::vector<std::string> ids = {"r1", "r2", "r3", "r4"};
  const Rows rows = {{"1", "2", "—", "1 000 ₽"},
                     {"2", "1", "—", "900 ₽"},
                     {"3", "2", "—", "800 ₽"},
                     {"4", "1", "—", "700 ₽"}};
  auto by_buyout = sorted(ids, rows, "buyout", SortDirection::ascending);
  EXPECT_EQ(by_buyout, (std::vector<std::string>{"r4", "r3", "r2", "r1"}));
  Rows reordered;
  // The sort reads the rows in parallel with the ids, so they must be put in the new order too.
  // The id gives the original place: "r4" becomes 4 and then rows[3].
  for (const auto& id : by_buyout) reordered.push_back(rows[std::stoi(id.substr(1)) - 1]);
  // After the buyout sort the amounts run r4 1, r3 2, r2 1, r1 2. Ascending puts the 1s first and
  // descending the 2s, but within each group the buyout order stays: r4 before r2 and r3 before
  // r1.
  EXPECT_EQ(sorted(by_buyout, reordered, "amount", SortDirection::ascending),
            (std::vector<std::string>{"r4", "r2", "r3", "r1"}));
  EXPECT_EQ(sorted(by_buyout, reordered, "amount", SortDirection::descending),
            (std::vector<std::string>{"r3", "r1", "r4", "r2"}));
  EXPECT_EQ(sorted(by_buyout, reordered, "number", SortDirection::ascending),
            (std::vector<std::string>{"r1", "r2", "r3", "r4"}))
      << "sorting by # restores the loaded order";
}

TEST(SortRowIds, EmptyTable) {
  EXPECT_TRUE(sorted({}, {}, "bid", SortDirection::descending).empty());
}

TEST(TableSortState, ClicksAndHeadings) {
  // A fresh state has no sorted column, so the first heading comes back without an arrow.
  TableSortState state;
  EXPECT_EQ(heading_text("bid", "Текущая ставка", state), "Текущая ставка");
  state.click("bid");
  EXPECT_EQ(state, (TableSortState{"bid", false}));
  EXPECT_EQ(heading_text("bid", "Текущая ставка", state), "Текущая ставка ▲");
  EXPECT_EQ(heading_text("buyout", "Цена выкупа", state), "Цена выкупа");
  state.click("bid");
  EXPECT_EQ(state.direction(), SortDirection::descending);
  EXPECT_EQ(heading_text("bid", "Текущая ставка", state), "Текущая ставка ▼");
  state.click("bid");
  EXPECT_EQ(heading_text("bid", "Текущая ставка", state), "Текущая ставка ▲");
  // This fourth click leaves "bid" descending on purpose: only then does the ascending start of
  // the next column show that the direction is reset and not carried over.
  state.click("bid");
  state.click("deviation");
  EXPECT_EQ(state, (TableSortState{"deviation", false})) << "another column starts ascending";
}

}  // namespace
}  // namespace kr::ui
