/*
 * Pins the wording of a radar alert and the corner where its window goes. One complete alert is
 * compared as a single text, a table of partial alerts is compared line by line, and the placement
 * is checked as arithmetic on sizes. Everything runs on plain values, without opening a window.
 */
#include "radar/alert_text.hpp"

#include <gtest/gtest.h>

namespace kr::radar {
namespace {

using Lines = std::vector<std::string>;

RadarAlert example() {
  return {"gdj6",
          "Детектор узкого диапазона «Эльбрус»",
          1200000,
          1566667,
          (1200000.0 - 1566667) / 1566667 * 100,
          3,
          3600000,
          1300000,
          true,
          true};
}

// The difference is 1566667 - 1200000 = 366667 per unit, and 3 units make 1100001. The deviation
// goes in unrounded, about -23.404, and comes out without its sign and with one decimal.
TEST(AlertText, TheWorkedExampleReadsExactly) {
  EXPECT_EQ(
      alert_details(example()),
      "Выкуп за 1 шт.: 1 200 000 ₽\n"
      "Количество: 3 шт.\n"
      "Выкуп всего лота: 3 600 000 ₽\n"
      "Медиана: 1 566 667 ₽\n"
      "Разница: 366 667 ₽/шт.\n"
      "Разница на весь лот: 1 100 001 ₽\n"
      "Сигнал: ниже медианы на 23.4% + ниже личного лимита 1 300 000 ₽");
}

TEST(AlertText, LinesAppearOnlyWithTheirValues) {
  struct Case {
    const char* name;
    RadarAlert alert;
    Lines lines;
  };
  // Quantity and lot lines need an amount above one after its fraction is cut: 1.9 counts as 1, so
  // the buyout of 1520 stays out of the text. A signal reason needs both its flag and its number.
  const Case cases[] = {
      {"only the limit, no sales",
       {"a", "A", 600, std::nullopt, std::nullopt, 2, 1200, 700, false, true},
       {"Выкуп за 1 шт.: 600 ₽", "Количество: 2 шт.", "Выкуп всего лота: 1 200 ₽",
        "Сигнал: ниже личного лимита 700 ₽"}},
      {"a limit above the median gives a negative difference",
       {"a", "A", 1100, 1000, 10.0, 1, 1100, 1200, false, true},
       {"Выкуп за 1 шт.: 1 100 ₽", "Медиана: 1 000 ₽", "Разница: -100 ₽/шт.",
        "Сигнал: ниже личного лимита 1 200 ₽"}},
      {"amount 3 without a lot buyout",
       {"a", "A", 800, 1000, -20.0, 3, std::nullopt, std::nullopt, true, false},
       {"Выкуп за 1 шт.: 800 ₽", "Количество: 3 шт.", "Медиана: 1 000 ₽",
        "Разница: 200 ₽/шт.", "Разница на весь лот: 600 ₽",
        "Сигнал: ниже медианы на 20.0%"}},
      {"a zero amount has no quantity lines",
       {"a", "A", 800, 1000, -23.44, 0, 800, std::nullopt, true, false},
       {"Выкуп за 1 шт.: 800 ₽", "Медиана: 1 000 ₽", "Разница: 200 ₽/шт.",
        "Сигнал: ниже медианы на 23.4%"}},
      {"a fractional amount is cut toward zero",
       {"a", "A", 800, std::nullopt, std::nullopt, 1.9, 1520, 900, false, true},
       {"Выкуп за 1 шт.: 800 ₽", "Сигнал: ниже личного лимита 900 ₽"}},
      {"a flag without its value gives no reason and no signal line",
       {"a", "A", 800, std::nullopt, std::nullopt, 1, 800, std::nullopt, true, true},
       {"Выкуп за 1 шт.: 800 ₽"}},
  };
  for (const auto& c : cases) EXPECT_EQ(alert_detail_lines(c.alert), c.lines) << c.name;
}

TEST(AlertPlace, LowerRightCornerClampedAtZero) {
  // The margins are 25 at the right and 70 at the bottom: 1920 - 400 - 25 = 1495 and 1080 - 200 -
  // 70 = 810. Each axis is clamped by itself.
  EXPECT_EQ(alert_place(1920, 1080, 400, 200), (AlertPlace{1495, 810}));
  EXPECT_EQ(alert_place(300, 1080, 400, 200), (AlertPlace{0, 810})) << "narrower screen than window";
  EXPECT_EQ(alert_place(1920, 250, 400, 200), (AlertPlace{1495, 0})) << "lower screen than window";
  EXPECT_EQ(alert_place(425, 270, 400, 200), (AlertPlace{0, 0})) << "exactly the margins";
}

}  // namespace
}  // namespace kr::radar
