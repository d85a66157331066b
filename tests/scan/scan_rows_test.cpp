// The scanner window's texts without Tk: the progress percent (halves to even), the grouped rows with
// their cell texts and the deviation order, the artefact view filter, and the table kept one arrival at a
// time, which must show what a full regrouping shows after any mix of arrivals, sorts and filter changes.
#include "scan/window/scan_rows.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "domain/constants.hpp"

namespace kr::scan::window {
namespace {

// An exact half goes to the even neighbour: 1/8 is 12.5 and gives 12%, while 3/8 is 37.5 and gives
// 38%. Rounding halves up would break the first, cutting the fraction off the second.
TEST(ScanProgress, PercentAndCounts) {
  struct Case {
    std::size_t current, total;
    const char* percent;
  };
  // A zero total gives 0% instead of a division, even with a non-zero count, and a count past the
  // total is not capped: 9/8 is 112.5, shown as 112%.
  for (const Case& c : {Case{1, 8, "12%"}, Case{5, 8, "62%"}, Case{3, 8, "38%"}, Case{7, 200, "4%"},
                        Case{2, 3, "67%"}, Case{0, 0, "0%"}, Case{5, 0, "0%"}, Case{9, 8, "112%"}})
    EXPECT_EQ(progress_percent_text(c.current, c.total), c.percent) << c.current << "/" << c.total;
  EXPECT_EQ(progress_counts_text(3, 8, 1), "Проверено: 3 / 8   •   Найдено выгодных: 1");
}

// Builds an ordinary item against a fixed median of 1 000 000. The deviation is taken as given,
// not worked out from the price, so a test can set the row order on its own. Quality, level and
// daily sales stay unset and show as "—".
engine::GlobalDeal deal(const std::string& id, double price, double deviation, std::int64_t amount = 1) {
  engine::GlobalDeal d;
  d.id = id;
  d.name = "Предмет " + id;
  d.cheapest = price;
  d.median = 1000000;
  d.deviation = deviation;
  d.amount = amount;
  d.total_buyout = price * static_cast<double>(amount);
  d.difference_total = (1000000 - price) * static_cast<double>(amount);
  d.history_count = 30;
  d.stats.confidence = "Высокая";
  d.stats.resale_estimate = 1000000;
  return d;
}

// Rows are told apart by more than the item id: the two artefacts differ in level alone and must
// stay two rows, while the two lots of "a" fold into one although their prices differ by a
// ten-millionth.
TEST(ScanRows, EqualLotsMakeOneRowInDeviationOrder) {
  engine::GlobalDeal art = deal("art", 400000, -60);
  art.is_artifact = true;
  art.quality = "Редкий";
  art.qlt = 3;
  art.ptn = 12;
  art.stats.sales_per_day = 1.0;
  engine::GlobalDeal art_other_level = art;
  art_other_level.ptn = 11;
  // The deviations are -50, -30, -60, -50, -60, so the expected leading deals are 2, 4, 0, 1.
  // Deals 2 and 4 tie at -60 and keep their order of arrival; deal 3 joins the row led by deal 0.
  const std::vector<engine::GlobalDeal> deals{deal("a", 500000, -50, 2), deal("b", 700000, -30), art,
                                              deal("a", 500000.0000001, -50, 3), art_other_level};
  const std::vector<ResultRow> rows = group_results(deals);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].first_deal, 2u);
  EXPECT_EQ(rows[1].first_deal, 4u);
  EXPECT_EQ(rows[2].first_deal, 0u);
  EXPECT_EQ(rows[3].first_deal, 1u);
  // The row sums both lots of "a": 2 lots, 2 + 3 = 5 units, 500 000 × 5 = 2 500 000 to buy, and (1
  // 000 000 - 500 000) × 5 = 2 500 000 of difference.
  const std::array<std::string, RESULT_COLUMN_COUNT> grouped{"Предмет a",
                                                             "—",
                                                             "—",
                                                             "500 000 ₽",
                                                             "2",
                                                             "1 000 000 ₽",
                                                             "30",
                                                             "—",
                                                             "Высокая",
                                                             "1 000 000 ₽",
                                                             "-50.0%",
                                                             "5",
                                                             "2 500 000 ₽",
                                                             "2 500 000 ₽"};
  EXPECT_EQ(rows[2].cells, grouped);
  EXPECT_EQ(rows[0].cells[1], "Редкий");
  EXPECT_EQ(rows[0].cells[2], "+12");
  EXPECT_EQ(rows[0].cells[7], "1.0");
  EXPECT_EQ(rows[1].cells[2], "+11");

  // Hidden deals make no row and add nothing to their group.
  const std::vector<ResultRow> shown = group_results(deals, {true, true, false, false, false});
  // The mask has one flag per deal, in the order of the deals. Deal 3 is hidden, so "a" counts one
  // lot and the 2 units of deal 0; both artefacts vanish.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].cells[4], "1");
  EXPECT_EQ(shown[0].cells[11], "2");
}

// Sorting works on the cell texts, so numbers have to be read back out of what the table displays.
TEST(ScanRowsSort, KeysAndStableOrderBothWays) {
  struct Case {
    const char* column;
    const char* cell;
    double number;
  };
  // Spaces, no-break spaces, the currency sign and the percent sign are dropped and a decimal
  // comma is read as a point. A cell that yields no number, such as "—", an empty text or "1.2.3",
  // counts as 0 and the key stays numeric.
  for (const Case& c :
       {Case{"total", "1 500 000 ₽", 1500000}, Case{"discount", "-23.5%", -23.5}, Case{"upgrade", "+5", 5},
        Case{"daily", "—", 0}, Case{"daily", "0,5", 0.5}, Case{"median", "1\u00a0000 ₽", 1000},
        Case{"amount", "", 0}, Case{"amount", "1.2.3", 0}}) {
    const SortKey k = result_sort_key(c.column, c.cell);
    EXPECT_TRUE(k.numeric);
    EXPECT_DOUBLE_EQ(k.number, c.number) << c.cell;
  }
  using Order = std::vector<std::size_t>;
  const std::vector<std::string> daily{"0.14", "—", "0.0", "1.0"};
  // "—" and "0.0" both count as 0 and tie. Descending order keeps them as 1, 2, so it is not the
  // ascending result turned round, which would end in 2, 1.
  EXPECT_EQ(sorted_order("daily", daily, true), (Order{3, 0, 1, 2}));
  EXPECT_EQ(sorted_order("daily", daily, false), (Order{1, 2, 0, 3}));
  const std::vector<std::string> confidence{"Средняя", "—", "Высокая", "Низкая"};
  // Confidence sorts as text, not by rank: "Высокая", "Низкая", "Средняя" is alphabetical, and the
  // dash comes after the Cyrillic letters.
  EXPECT_EQ(sorted_order("confidence", confidence, false), (Order{2, 3, 0, 1}));
  EXPECT_EQ(sorted_order("confidence", confidence, true), (Order{1, 0, 3, 2}));

  // A second click on the same heading flips the direction. A new column starts with its own
  // default: ascending for the name, descending for the total.
  ResultSort sort;
  sort.click("name");
  EXPECT_FALSE(sort.reverse);
  sort.click("name");
  EXPECT_TRUE(sort.reverse);
  sort.click("total");
  EXPECT_EQ(sort.column, "total");
  EXPECT_TRUE(sort.reverse);
}

// The view judges artefacts only; each case expects the ordinary item to stay visible, whatever is
// chosen.
TEST(ScanRowsView, ArtifactChoicesKeepOrdinaryItems) {
  engine::GlobalDeal plain = deal("plain", 500000, -50);
  engine::GlobalDeal rare = deal("rare", 500000, -50);
  rare.is_artifact = true;
  rare.qlt = 3;
  rare.ptn = 12;
  // Copied after the quality and level are set, then stripped of both, so it differs from the rare
  // one in nothing else.
  engine::GlobalDeal bare = rare;  // an artefact without quality number or level
  bare.qlt.reset();
  bare.ptn.reset();
  struct Case {
    const char* name;
    ArtifactView view;
    bool plain, rare, bare;
  };
  // Missing values are treated differently: no quality number fails any known quality choice, but
  // no level matches "+0". A choice that can't be understood hides nothing. When both choices are
  // set, both must match, so the rare +12 item fails "Редкий" with "+11".
  for (const Case& c :
       {Case{"all", {}, true, true, true}, Case{"the rare quality", {"Редкий", ALL}, true, true, false},
        Case{"another quality", {"Легендарный", ALL}, true, false, false},
        Case{"a name of no quality filters nothing", {"Золотой", ALL}, true, true, true},
        Case{"the level", {ALL, "+12"}, true, true, false},
        Case{"no level counts as +0", {ALL, "+0"}, true, false, true},
        Case{"plus signs are dropped", {ALL, "++12"}, true, true, false},
        Case{"a level that is no number filters nothing", {ALL, "+x"}, true, true, true},
        Case{"both", {"Редкий", "+11"}, true, false, false}}) {
    EXPECT_EQ(c.view.shows(plain), c.plain) << c.name;
    EXPECT_EQ(c.view.shows(rare), c.rare) << c.name;
    EXPECT_EQ(c.view.shows(bare), c.bare) << c.name;
  }
}

// What the table shows, worked out as the plain rendering does it: every arrival regroups every stored
// deal and sorts the rows by the recorded sort; a heading click re-sorts the rows as they stand.
struct PlainRendering {
  std::vector<engine::GlobalDeal> deals;
  ArtifactView view;
  // While set, it needs one flag per stored deal, so each arrival has to append one and a new scan
  // has to empty it.
  std::optional<std::vector<bool>> mask;  // instead of the view: any deal hidden, lots of one row too
  ResultSort sort;
  std::vector<ResultRow> shown;

  std::vector<bool> visible() const {
    if (mask) return *mask;
    std::vector<bool> out;
    for (const engine::GlobalDeal& d : deals) out.push_back(view.shows(d));
    return out;
  }
  // Grouping leaves the rows in deviation order and the stable sort then runs over them, so rows
  // with equal keys stay in deviation order. Without a recorded column that order is final.
  void render() {
    shown = group_results(deals, visible());
    if (result_column_index(sort.column) >= 0) apply(sort.column, sort.reverse);
  }
  // Sorts the rows from their present order, so ties keep whatever an earlier sort left. The
  // column must be a known one: a negative index would become a huge one in the cast. The recorded
  // sort is not touched.
  void apply(const std::string& column, bool reverse) {
    const std::size_t c = static_cast<std::size_t>(result_column_index(column));
    std::vector<std::string> cells;
    for (const ResultRow& row : shown) cells.push_back(row.cells[c]);
    std::vector<ResultRow> sorted;
    // Each entry of the order is the old place of the row that comes next, hence the copy into a
    // second list.
    for (std::size_t i : sorted_order(column, cells, reverse)) sorted.push_back(shown[i]);
    shown = std::move(sorted);
  }
};

// A table under test and the tree it drives, changed the way the scanner window changes its tree: every
// row has an item, written only when a change names it, and a hidden row's item is detached.
struct KeptTable {
  ResultTable table;
  std::vector<std::size_t> tree;  // the attached items' row numbers in the tree's order
  // Held apart from the table's own cells on purpose: a row that changes without being named by
  // the table keeps its old values here and fails the comparison.
  std::vector<std::array<std::string, RESULT_COLUMN_COUNT>> items;  // every item's values, by row number

  // Applies one arrival using just what the returned change says, then checks the result against
  // the table's own order. The assertions leave this function alone, so the caller has to ask
  // whether one failed.
  void add(const engine::GlobalDeal& d, bool visible, const ResultSort& sort) {
    const ResultTable::Change change = table.add(d, visible, sort);
    using Kind = ResultTable::Change::Kind;
    if (change.kind == Kind::added) {
      // A new row takes the next free number, hidden or not, so row numbers can index the items
      // until the next reset.
      ASSERT_EQ(change.row, items.size());
      ASSERT_EQ(change.row, table.rows().size() - 1);
      items.push_back(table.rows()[change.row].cells);
      if (change.shown) {
        ASSERT_LE(change.position, tree.size());
        // The position refers to the final order. If the other rows are about to be rearranged
        // too, the place does not matter here, since the whole order is taken over below.
        tree.insert(
            change.reordered ? tree.end() : tree.begin() + static_cast<std::ptrdiff_t>(change.position),
            change.row);
      }
    } else if (change.kind == Kind::updated) {
      ASSERT_LT(change.row, items.size());
      items[change.row] = table.rows()[change.row].cells;
      if (change.shown && change.moved && !change.reordered) {  // a move puts a detached item back too
        // The row must come out before it goes back in, because the position counts the places
        // without it: in a tree of three, a row moving to the end gets position 2. For a detached
        // row the erase finds nothing.
        std::erase(tree, change.row);
        tree.insert(tree.begin() + static_cast<std::ptrdiff_t>(change.position), change.row);
      }
    }
    if (change.reordered) tree = table.order();
    ASSERT_EQ(change.shown, table.shown(change.row));
    ASSERT_EQ(tree, table.order());
    // An arrival that changed nothing gives no position to rely on, and neither does a hidden row.
    if (change.kind != Kind::none && change.shown) {
      ASSERT_EQ(tree[change.position], change.row);
    }
  }
  // A filter change: the changed rows written, the shown ones attached in order, the others detached.
  void refilter(const std::vector<engine::GlobalDeal>& deals, const std::vector<bool>& visible,
                const ResultSort& sort) {
    // A filter change creates no rows, as hidden arrivals already have theirs; at() throws if the
    // table names a row that has no item.
    for (std::size_t row : table.refilter(deals, visible, sort)) items.at(row) = table.rows()[row].cells;
    tree = table.order();
  }
  // A rendering anew: every item made again.
  void reset(const std::vector<engine::GlobalDeal>& deals, const std::vector<bool>& visible,
             const ResultSort& sort) {
    // A reset numbers the rows afresh, so old items can't be reused. Hidden rows get items as
    // well, ready to be attached later.
    table.reset(deals, visible, sort);
    items.clear();
    for (const ResultRow& row : table.rows()) items.push_back(row.cells);
    tree = table.order();
  }
  // Cells come from the items, not from the table, so that a missed update shows.
  std::vector<ResultRow> shown() const {
    std::vector<ResultRow> rows;
    for (std::size_t r : tree) rows.push_back(ResultRow{table.rows()[r].first_deal, items[r]});
    return rows;
  }
};

void expect_same_rows(const std::vector<ResultRow>& kept, const std::vector<ResultRow>& plain,
                      const std::string& where) {
  ASSERT_EQ(kept.size(), plain.size()) << where;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    ASSERT_EQ(kept[i].cells, plain[i].cells) << where << ", row " << i;
    ASSERT_EQ(kept[i].first_deal, plain[i].first_deal) << where << ", row " << i;
  }
}

// Few items, prices and deviations, so that lots fold into rows and sort keys tie often.
engine::GlobalDeal random_deal(std::mt19937& random, int items) {
  // Takes raw generator output modulo n, giving 0 to n - 1. The seed fixes the generator's
  // sequence, so a failing case can be run again.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  static const double prices[] = {100000, 100000.0000004, 100000.01, 250000, 99999.5, 1234567};
  // -30, -30.04 and -29.96 all show as "-30.0%", so they tie when sorted by that column's text yet
  // differ in deviation order.
  static const double deviations[] = {-50, -30, -30.04, -29.96, -65.25, -20};
  static const char* const confidence[] = {"Высокая", "Средняя", "Низкая", ""};
  engine::GlobalDeal d =
      deal("item" + std::to_string(pick(items)), prices[pick(6)], deviations[pick(6)], 1 + pick(5));
  // The name is drawn anew for each lot, so lots with one id can carry different names, with
  // upper-case and lower-case first letters.
  d.name = (pick(2) ? "Аптечка " : "бинт ") + d.id;
  d.history_count = pick(3) * 10;
  d.stats.confidence = confidence[pick(4)];
  // Left unset about one time in three. An unset value and a zero show differently but sort as
  // equals.
  if (pick(3)) d.stats.sales_per_day = pick(3) * 0.14;
  if (pick(4) == 0) {
    d.is_artifact = true;
    d.qlt = pick(6);
    d.ptn = pick(3);
    // The quality text is looked up from the number, so the two agree. The level is sometimes
    // removed to reach the case of an artefact without one.
    d.quality = std::string(domain::ARTIFACT_QUALITY_NAMES[static_cast<std::size_t>(*d.qlt)]);
    if (pick(8) == 0) d.ptn.reset();
  }
  return d;
}

// Runs the same random steps through the plain rendering and the kept table and compares them
// after each step, so a failure names the seed and the first step that went wrong.
TEST(ScanRowsTable, ShowsWhatAFullRegroupingShowsAfterEveryStep) {
  struct Case {
    unsigned seed;
    int steps, items;
  };
  static const char* const qualities[] = {ALL, "Редкий", "Обычный", "Золотой"};
  static const char* const upgrades[] = {ALL, "+0", "+1", "+x"};
  // The number of items sets the shape: 2 items pile many lots into few rows, 200 give many rows
  // with few lots.
  for (const Case& c :
       {Case{1, 400, 6}, Case{2, 600, 20}, Case{3, 1500, 60}, Case{4, 300, 2}, Case{5, 1000, 200}}) {
    std::mt19937 random(c.seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    PlainRendering plain;
    KeptTable kept;
    for (int step = 0; step < c.steps; ++step) {
      const std::string where = "seed " + std::to_string(c.seed) + ", step " + std::to_string(step);
      // One draw from 0 to 99 picks the step: 70% arrivals, 12% heading clicks, 4% unrecorded
      // sorts, 3% forgotten sorts, 8% filter choices and 3% new scans.
      const int what = pick(100);
      if (what < 70) {  // an arrival
        const engine::GlobalDeal d = random_deal(random, c.items);
        plain.deals.push_back(d);
        // The mask grows before the rendering, which needs a flag for the new deal too. About one
        // arrival in three is hidden.
        if (plain.mask) plain.mask->push_back(pick(3) != 0);
        const bool visible = plain.mask ? plain.mask->back() : plain.view.shows(d);
        plain.render();
        kept.add(d, visible, plain.sort);
        // A fatal assertion inside add() returns from add() only; without this check the loop
        // would run on with a broken tree.
        if (HasFatalFailure()) FAIL() << where;
      } else if (what < 82) {  // a heading click
        const std::string column = RESULT_COLUMNS[static_cast<std::size_t>(pick(RESULT_COLUMN_COUNT))];
        // The click decides the direction first; both sides then sort from their present order, so
        // the ties left by earlier sorts must match as well.
        plain.sort.click(column);
        plain.apply(plain.sort.column, plain.sort.reverse);
        ASSERT_TRUE(kept.table.sort(plain.sort.column, plain.sort.reverse));
        kept.tree = kept.table.order();
      } else if (what < 86) {  // a sort the heading does not record
        // The recorded sort stays as it was, so the next arrival has to bring both sides back to
        // it, which makes the table report a reordering.
        const std::string column = RESULT_COLUMNS[static_cast<std::size_t>(pick(RESULT_COLUMN_COUNT))];
        const bool reverse = pick(2);
        plain.apply(column, reverse);
        ASSERT_TRUE(kept.table.sort(column, reverse));
        kept.tree = kept.table.order();
      } else if (what <
                 89) {  // the recorded sort forgotten by its owner: deviation order at the next arrival
        // Nothing is rendered now: both sides keep their present order until a later step renders
        // them.
        plain.sort = {};
      } else if (what < 97) {  // a filter choice: rows hidden and shown, or a reopened window's rendering
        plain.view = {qualities[pick(4)], upgrades[pick(4)]};
        plain.mask.reset();
        // One time in three a random mask replaces the view. A view goes by quality and level,
        // while the mask can hide single lots within a row.
        if (pick(3) == 0) {
          plain.mask.emplace();
          for (std::size_t i = 0; i < plain.deals.size(); ++i) plain.mask->push_back(pick(3) != 0);
        }
        plain.render();
        const std::vector<bool> visible = plain.visible();
        // Three times in four the table is changed in place, otherwise built anew; both ways must
        // end in the same rows.
        if (pick(4)) {
          kept.refilter(plain.deals, visible, plain.sort);
        } else {
          kept.reset(plain.deals, visible, plain.sort);
        }
      } else {  // a new scan
        // An active mask is emptied but stays active, so later arrivals go on adding flags to it.
        // The recorded sort also survives and is passed in again with the next arrival.
        plain.deals.clear();
        plain.shown.clear();
        if (plain.mask) plain.mask->clear();
        kept.reset({}, {}, ResultSort{});
      }
      // Hidden deals are stored too, so the count covers every arrival since the last reset.
      ASSERT_EQ(kept.table.stored(), plain.deals.size()) << where;
      expect_same_rows(kept.shown(), plain.shown, where);
    }
  }
}

// Follows one table through a fixed series of arrivals, so the steps depend on each other and
// their order matters.
TEST(ScanRowsTable, AnArrivalTellsWhichRowItMadeOrChanged) {
  ResultSort by_lots;
  by_lots.click("same_price");  // descending
  ResultTable table;
  using Kind = ResultTable::Change::Kind;
  struct Step {
    const char* name;
    engine::GlobalDeal deal;
    bool visible;
    Kind kind;
    std::size_t row;
    bool shown;
    std::size_t position;
    bool moved;
  };
  // Rows are numbered by first arrival: a is 0, b is 1, c is 2. With two lots each, a at -50 goes
  // before b at -30. The last lot is hidden behind a visible row, so no cell changes, though the
  // deal is stored.
  for (const Step& s :
       {Step{"a first row", deal("a", 500000, -50), true, Kind::added, 0, true, 0, false},
        Step{"a second row after it, one lot each", deal("b", 700000, -30), true, Kind::added, 1, true, 1,
             false},
        Step{"b's second lot puts it first", deal("b", 700000, -30), true, Kind::updated, 1, true, 0, true},
        Step{"a hidden deal makes a hidden row", deal("c", 100, -99), false, Kind::added, 2, false, 0, false},
        Step{"a's second lot ties with b: deviation order puts a first", deal("a", 500000, -50), true,
             Kind::updated, 0, true, 0, true},
        Step{"a hidden lot of a shown row changes nothing", deal("a", 500000, -50, 7), false, Kind::none, 0,
             true, 0, false}}) {
    const ResultTable::Change change = table.add(s.deal, s.visible, by_lots);
    EXPECT_EQ(change.kind, s.kind) << s.name;
    EXPECT_EQ(change.row, s.row) << s.name;
    EXPECT_EQ(change.shown, s.shown) << s.name;
    if (s.kind != Kind::none && s.shown) {
      EXPECT_EQ(change.position, s.position) << s.name;
    }
    EXPECT_EQ(change.moved, s.moved) << s.name;
    // The sort stays the same throughout, so each arrival can move its own row at most.
    EXPECT_FALSE(change.reordered) << s.name;
  }
  EXPECT_EQ(table.stored(), 6u);
  // Two lots each: a leads in deviation order; c is hidden.
  EXPECT_EQ(table.order(), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(table.rows()[0].cells[4], "2") << "a's hidden lot is not summed";

  // After a click that leaves ties out of deviation order, the next arrival puts them back.
  ASSERT_TRUE(table.sort("name", true));
  // The name sort puts b before a; sorting by lots then finds two each and keeps that order.
  ASSERT_TRUE(table.sort("same_price", true));
  EXPECT_EQ(table.order(), (std::vector<std::size_t>{1, 0}));
  // The lot is hidden, yet the arrival still restores deviation order among the ties. Row c,
  // wholly hidden, sums all its deals: two lots with 1 + 2 = 3 units.
  ResultTable::Change change = table.add(deal("c", 100, -99, 2), false, by_lots);
  EXPECT_EQ(change.kind, Kind::updated) << "a hidden row sums all its deals";
  EXPECT_FALSE(change.shown);
  EXPECT_TRUE(change.reordered);
  EXPECT_EQ(table.order(), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(table.rows()[2].cells[4], "2");
  EXPECT_EQ(table.rows()[2].cells[11], "3");

  // A visible lot of the hidden row shows it, with that lot alone.
  change = table.add(deal("c", 100, -99, 5), true, by_lots);
  // Row c now sums its visible lot alone: one lot of 5 units, led by deal 7, the eighth arrival.
  // With one lot against two it comes last, despite its deviation of -99.
  EXPECT_EQ(change.kind, Kind::updated);
  EXPECT_TRUE(change.shown);
  EXPECT_TRUE(change.moved) << "it was detached";
  EXPECT_EQ(change.position, 2u);
  EXPECT_EQ(table.order(), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(table.rows()[2].cells[4], "1");
  EXPECT_EQ(table.rows()[2].cells[11], "5");
  EXPECT_EQ(table.rows()[2].first_deal, 7u);
  // An unknown column is refused with false.
  EXPECT_FALSE(table.sort("no_such_column", false));
}

// A filter change shows and hides rows and rewrites only the rows whose summed deals differ.
TEST(ScanRowsTable, AFilterChangeNamesTheRowsWhoseCellsChange) {
  // Rows are a = 0, b = 1, c = 2, and deviation order is c, a, b, hence 2, 0, 1 when all are
  // shown.
  const std::vector<engine::GlobalDeal> deals{deal("a", 500000, -50, 2), deal("b", 700000, -30),
                                              deal("a", 500000, -50, 3), deal("c", 100, -99)};
  struct Case {
    const char* name;
    // An empty list means that every deal is visible.
    std::vector<bool> before, after;
    std::vector<std::size_t> changed, order;
  };
  // A wholly hidden row holds the sums of all its deals, so showing it in full changes no cell.
  // Hiding one lot of "a" does: its 5 units become 2 or 3, depending on which lot is left.
  for (const Case& c : {
           Case{"all hidden, then all shown: the same sums", {false, false, false, false}, {}, {}, {2, 0, 1}},
           Case{"a row wholly hidden keeps its cells", {}, {true, false, true, true}, {}, {2, 0}},
           Case{"a row partly hidden sums its visible lot", {}, {true, true, false, true}, {0}, {2, 0, 1}},
           Case{"its first lot hidden: the second leads the row",
                {},
                {false, true, true, true},
                {0},
                {2, 0, 1}},
           Case{"shown again in full", {false, true, true, true}, {}, {0}, {2, 0, 1}},
       }) {
    ResultTable table;
    table.reset(deals, c.before, ResultSort{});
    EXPECT_EQ(table.refilter(deals, c.after, ResultSort{}), c.changed) << c.name;
    EXPECT_EQ(table.order(), c.order) << c.name;
    // Grouping the visible deals from scratch gives the expected rows in display order. The table
    // stores rows by number, hidden ones included, so each is reached through the expected order.
    const std::vector<ResultRow> plain = group_results(deals, c.after);
    ASSERT_EQ(plain.size(), c.order.size()) << c.name;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(table.rows()[c.order[i]].cells, plain[i].cells) << c.name << ", row " << i;
      EXPECT_EQ(table.rows()[c.order[i]].first_deal, plain[i].first_deal) << c.name << ", row " << i;
    }
  }
}

}  // namespace
}  // namespace kr::scan::window
