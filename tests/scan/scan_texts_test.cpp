// The scan settings read from their fields, with their fall-backs, and the scan's status texts.
#include "scan/engine/scan_texts.hpp"

#include <gtest/gtest.h>

namespace kr::scan::engine {
namespace {

// Percent signs are dropped wherever they stand, so "%1%5%" reads as 15. A negative threshold
// passes through unclamped, unlike the profit and daily sales below.
TEST(ScanSettings, ThresholdTexts) {
  EXPECT_EQ(read_threshold("25%"), 25);
  EXPECT_EQ(read_threshold("  30  "), 30);
  EXPECT_EQ(read_threshold("20.5"), 20);
  EXPECT_EQ(read_threshold(""), 20);
  EXPECT_EQ(read_threshold("-5"), -5);
  EXPECT_EQ(read_threshold("%1%5%"), 15);
}

TEST(ScanSettings, ProfitDailySalesAndIntervalTexts) {
  struct Row {
    const char* text;
    std::int64_t value;
    // True when the text is unreadable: the default then comes with a text to put back. A readable
    // "-3" is only raised to 0 and gives no such text.
    bool reset;
  } profits[] = {{"150 000", 150000, false}, {"1 500,75", 1500, false},
                 {"-3", 0, false},           {"\u00a0200\u00a0000 ", 200000, false},
                 {"abc", 100000, true},      {"", 100000, true},
                 {"inf", 100000, true}};
  for (const Row& r : profits) {
    const auto v = read_min_profit(r.text);
    EXPECT_EQ(v.value, r.value) << r.text;
    EXPECT_EQ(v.reset_text.has_value(), r.reset) << r.text;
    if (r.reset) {
      EXPECT_EQ(*v.reset_text, "100000");
    }
  }
  EXPECT_EQ(read_min_daily_sales("1,5").value, 1.5);
  EXPECT_EQ(read_min_daily_sales(" 2 ").value, 2.0);
  EXPECT_EQ(read_min_daily_sales("-2").value, 0.0);
  EXPECT_FALSE(read_min_daily_sales("-2").reset_text);
  EXPECT_EQ(read_min_daily_sales("много").value, 0.0);
  EXPECT_EQ(read_min_daily_sales("много").reset_text, "0");
  EXPECT_EQ(read_auto_minutes("15").value, 15);
  // A readable interval below the minimum becomes 5, while an unreadable one falls back to 10.
  EXPECT_EQ(read_auto_minutes("3").value, 5);
  EXPECT_EQ(read_auto_minutes("x").value, 10);
  EXPECT_EQ(read_auto_minutes("x").reset_text, "10");
}

TEST(ScanTexts, StartProgressAndSummary) {
  EXPECT_EQ(
      scan_started_text(850, 12, 20, 100000),
      "Сканирование начато: 850 предметов (исключено фильтрами: 12). Порог: −20%. Минимальная разница: 100 000 ₽.");
  // 75 characters is the longest name shown whole; one more is cut to 72 plus three dots, which is
  // 75 again.
  const std::string n75(75, 'x');
  EXPECT_EQ(progress_text(n75), "Проверяю: " + n75);
  EXPECT_EQ(progress_text(n75 + "y"), "Проверяю: " + std::string(72, 'x') + "...");
  // cut by characters: 76 Cyrillic letters (two bytes each) keep 72 whole letters
  std::string cyr;
  // These 76 letters take 152 bytes, so a cut at 72 bytes would keep only 36 of them.
  for (int i = 0; i < 76; ++i) cyr += "ж";
  std::string kept;
  for (int i = 0; i < 72; ++i) kept += "ж";
  EXPECT_EQ(progress_text(cyr), "Проверяю: " + kept + "...");

  // The values follow the declaration order of the fields, so reordering the struct changes what
  // this test feeds in.
  ScanTotals t{850, 850, 7, 0, false, 640, 0, 0, 0};
  EXPECT_EQ(
      scan_finished_text(t, "C:\\Users\\user\\AppData\\Local\\KovraRadar\\auction_errors.json"),
      "Сканирование завершено. Проверено: 850/850. Найдено: 7. Торгуемых подтверждено: 640. Недоступных API: 0. Неопределённых: 0. Ошибок: 0. Лог: C:\\Users\\user\\AppData\\Local\\KovraRadar\\auction_errors.json (0).");
  EXPECT_STREQ(scan_finished_colour(t), COLOUR_STARTED);
  t.errors = 1;
  EXPECT_STREQ(scan_finished_colour(t), COLOUR_WARNING);
  // Errors go back to zero so that the stop alone has to give the warning colour.
  t.errors = 0;
  t.stopped = true;
  EXPECT_STREQ(scan_finished_colour(t), COLOUR_WARNING);
  // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
  // remaining text open.
  EXPECT_EQ(scan_finished_text(t, "/d/e.json").rfind("Сканирование остановлено. Проверено: 850/850.", 0), 0u);
}

}  // namespace
}  // namespace kr::scan::engine
