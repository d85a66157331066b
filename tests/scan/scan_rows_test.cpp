// The scanner window's texts without Tk: the progress percent (halves to even) and the grouped rows with
// their cell texts and the deviation order.
#include <gtest/gtest.h>

#include "scan/window/scan_rows.hpp"

namespace kr::scan::window {
namespace {

TEST(ScanProgress, PercentAndCounts) {
  struct Case {
    std::size_t current, total;
    const char* percent;
  };
  for (const Case& c : {Case{1, 8, "12%"}, Case{5, 8, "62%"}, Case{3, 8, "38%"}, Case{7, 200, "4%"},
                        Case{2, 3, "67%"}, Case{0, 0, "0%"}, Case{5, 0, "0%"}, Case{9, 8, "112%"}})
    EXPECT_EQ(progress_percent_text(c.current, c.total), c.percent) << c.current << "/" << c.total;
  EXPECT_EQ(progress_counts_text(3, 8, 1), "Проверено: 3 / 8   •   Найдено выгодных: 1");
}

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

TEST(ScanRows, EqualLotsMakeOneRowInDeviationOrder) {
  engine::GlobalDeal art = deal("art", 400000, -60);
  art.is_artifact = true;
  art.quality = "Редкий";
  art.qlt = 3;
  art.ptn = 12;
  art.stats.sales_per_day = 1.0;
  engine::GlobalDeal art_other_level = art;
  art_other_level.ptn = 11;
  const std::vector<engine::GlobalDeal> deals{deal("a", 500000, -50, 2), deal("b", 700000, -30), art,
                                              deal("a", 500000.0000001, -50, 3), art_other_level};
  const std::vector<ResultRow> rows = group_results(deals);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].first_deal, 2u);
  EXPECT_EQ(rows[1].first_deal, 4u);
  EXPECT_EQ(rows[2].first_deal, 0u);
  EXPECT_EQ(rows[3].first_deal, 1u);
  const std::array<std::string, RESULT_COLUMN_COUNT> grouped{
      "Предмет a", "—", "—", "500 000 ₽", "2", "1 000 000 ₽", "30", "—", "Высокая", "1 000 000 ₽", "-50.0%",
      "5", "2 500 000 ₽", "2 500 000 ₽"};
  EXPECT_EQ(rows[2].cells, grouped);
  EXPECT_EQ(rows[0].cells[1], "Редкий");
  EXPECT_EQ(rows[0].cells[2], "+12");
  EXPECT_EQ(rows[0].cells[7], "1.0");
  EXPECT_EQ(rows[1].cells[2], "+11");

  // Hidden deals make no row and add nothing to their group.
  const std::vector<ResultRow> shown = group_results(deals, {true, true, false, false, false});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].cells[4], "1");
  EXPECT_EQ(shown[0].cells[11], "2");
}

TEST(ScanRowsSort, KeysAndStableOrderBothWays) {
  struct Case {
    const char* column;
    const char* cell;
    double number;
  };
  for (const Case& c : {Case{"total", "1 500 000 ₽", 1500000}, Case{"discount", "-23.5%", -23.5},
                        Case{"upgrade", "+5", 5}, Case{"daily", "—", 0}, Case{"daily", "0,5", 0.5},
                        Case{"median", "1\u00a0000 ₽", 1000}, Case{"amount", "", 0}, Case{"amount", "1.2.3", 0}}) {
    const SortKey k = result_sort_key(c.column, c.cell);
    EXPECT_TRUE(k.numeric);
    EXPECT_DOUBLE_EQ(k.number, c.number) << c.cell;
  }
  using Order = std::vector<std::size_t>;
  const std::vector<std::string> daily{"0.14", "—", "0.0", "1.0"};
  EXPECT_EQ(sorted_order("daily", daily, true), (Order{3, 0, 1, 2}));
  EXPECT_EQ(sorted_order("daily", daily, false), (Order{1, 2, 0, 3}));
  const std::vector<std::string> confidence{"Средняя", "—", "Высокая", "Низкая"};
  EXPECT_EQ(sorted_order("confidence", confidence, false), (Order{2, 3, 0, 1}));
  EXPECT_EQ(sorted_order("confidence", confidence, true), (Order{1, 0, 3, 2}));

  ResultSort sort;
  sort.click("name");
  EXPECT_FALSE(sort.reverse);
  sort.click("name");
  EXPECT_TRUE(sort.reverse);
  sort.click("total");
  EXPECT_EQ(sort.column, "total");
  EXPECT_TRUE(sort.reverse);
}

}  // namespace
}  // namespace kr::scan::window
