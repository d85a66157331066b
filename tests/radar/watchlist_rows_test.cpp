/*
 * Checks the text that watchlist rows, deal rows and the deals hint show, and the order of the
 * deals, by calling plain functions without a window. Each test builds its JSON item or deal in
 * memory and compares the result with a complete expected string, so separators, spacing and
 * omitted fields count too.
 */
#include "radar/watchlist_rows.hpp"

#include <gtest/gtest.h>

namespace kr::radar {
namespace {

using core::Json;

const Json ELBRUS = Json::parse(R"({"id": "gdj6", "name": "Детектор узкого диапазона «Эльбрус»"})");

TEST(WatchRow, ShowsTheRadarMarkThenTheLimit) {
  // Works on a copy, so the shared constant stays without a limit for the other cases.
  Json limited = ELBRUS;
  limited["max_buy_price"] = 25000000.0;
  struct Case {
    const char* name;
    Json item;
    // An empty optional reaches the function as a null pointer, which means the item has no result
    // yet.
    std::optional<RadarResult> result;
    std::string row;
  };
  const Case cases[] = {
      {"not yet checked", ELBRUS, std::nullopt, "Детектор узкого диапазона «Эльбрус»"},
      {"not yet checked, with limit", limited, std::nullopt,
       "Детектор узкого диапазона «Эльбрус»  [лимит ≤ 25 000 000 ₽]"},
      {"-15.0 at threshold 15 is on fire", ELBRUS,
       RadarResult{.artifact = false, .error = "", .deviation = -15.0},
       "Детектор узкого диапазона «Эльбрус»   🔥 [-15.0%]"},
      {"-14.96 shows as -15.0 without fire", ELBRUS,
       RadarResult{.artifact = false, .error = "", .deviation = -14.96},
       "Детектор узкого диапазона «Эльбрус»   [-15.0%]"},
      {"a positive deviation has its plus sign", ELBRUS,
       RadarResult{.artifact = false, .error = "", .deviation = 5.0},
       "Детектор узкого диапазона «Эльбрус»   [+5.0%]"},
      {"deviation and limit", limited, RadarResult{.artifact = false, .error = "", .deviation = -23.4},
       "Детектор узкого диапазона «Эльбрус»   🔥 [-23.4%]  [лимит ≤ 25 000 000 ₽]"},
      {"an artefact before an error", limited,
       RadarResult{.artifact = true, .error = "RuntimeError: x", .deviation = -30.0},
       "Детектор узкого диапазона «Эльбрус»   [АРТЕФАКТ]  [лимит ≤ 25 000 000 ₽]"},
      {"an error before the deviation", ELBRUS,
       RadarResult{.artifact = false, .error = "RuntimeError: x", .deviation = -30.0},
       "Детектор узкого диапазона «Эльбрус»   [ОШИБКА]"},
      {"no deviation, no mark", ELBRUS, RadarResult{}, "Детектор узкого диапазона «Эльбрус»"},
      {"an unreadable limit gives no suffix",
       Json::parse(R"({"id": "a", "name": "A", "max_buy_price": "много"})"), std::nullopt, "A"},
  };
  for (const auto& c : cases) {
    // The fire mark compares the raw deviation, not the printed one: -14.96 prints as -15.0% but
    // does not reach the threshold of 15.
    EXPECT_EQ(watch_row_text(c.item, c.result ? &*c.result : nullptr, 15), c.row) << c.name;
  }
}

TEST(DealRows, OrderByDeviationWithMissingLastAndStable) {
  const auto deal = [](std::string id, std::optional<double> deviation) {
    RadarDeal d;
    d.id = std::move(id);
    d.deviation = deviation;
    return d;
  };
  // Two ties and two missing values make stability visible: d (-30) leads, b and e (-20) keep
  // their input order, then a and c follow in theirs.
  const std::vector<RadarDeal> deals = {deal("a", std::nullopt), deal("b", -20.0), deal("c", std::nullopt),
                                        deal("d", -30.0), deal("e", -20.0)};
  std::string order;
  for (const auto& deal : order_deals(deals)) order += deal.id;
  EXPECT_EQ(order, "dbeac");
}

TEST(DealRows, JoinTheFieldsThatArePresent) {
  // The difference is 1566667 - 1200000 = 366667 per piece, and three pieces give 1100001.
  RadarDeal full{.id = "gdj6",
                 .name = "Детектор узкого диапазона «Эльбрус»",
                 .cheapest = 1200000,
                 .median = 1566667,
                 .deviation = -23.4,
                 .amount = 3,
                 .custom_limit = 1300000,
                 .limit_signal = true};
  EXPECT_EQ(
      deal_row_text(full),
      "Детектор узкого диапазона «Эльбрус» | 1 200 000 ₽ | -23.4% | разница 366 667 ₽/шт. | 3 шт. → 1 100 001 ₽ | лимит ≤ 1 300 000 ₽");
  // A single piece gets no total, and the limit of 200 stays hidden because limit_signal is not
  // set.
  RadarDeal one{.id = "a",
                .name = "A",
                .cheapest = 100,
                .median = 150,
                .deviation = -33.3,
                .amount = 1,
                .custom_limit = 200};
  EXPECT_EQ(deal_row_text(one), "A | 100 ₽ | -33.3% | разница 50 ₽/шт.");
  // Without a cheapest price a dash takes its place; the amount and limit_signal add nothing
  // without a price difference and a limit value.
  RadarDeal bare{.id = "a", .name = "A", .amount = 2.7, .limit_signal = true};
  EXPECT_EQ(deal_row_text(bare), "A | —");
  // The amount is cut to whole pieces before multiplying: 2.7 becomes 2, and 2 × 50 gives 100. The
  // missing deviation leaves no empty field behind.
  RadarDeal fractional{.id = "a", .name = "A", .cheapest = 100, .median = 150, .amount = 2.7};
  EXPECT_EQ(deal_row_text(fractional), "A | 100 ₽ | разница 50 ₽/шт. | 2 шт. → 100 ₽");
  // Without a median there is no difference to show, though the deviation still appears.
  RadarDeal nameless{.id = "a", .name = "", .cheapest = 100, .deviation = -20};
  EXPECT_EQ(deal_row_text(nameless), " | 100 ₽ | -20.0%") << "an empty name is still the first field";
  EXPECT_EQ(deal_row_text(RadarDeal{.id = "a"}), " | —");
}

TEST(DealRows, HintCountsTheDeals) {
  EXPECT_EQ(deals_hint(0).text, "Пока выгодных предложений нет.");
  EXPECT_EQ(deals_hint(0).colour, "#7f8a97");
  EXPECT_EQ(deals_hint(3).text, "Найдено: 3 • двойной клик — открыть предмет");
  EXPECT_EQ(deals_hint(3).colour, "#32d9e6");
}

}  // namespace
}  // namespace kr::radar
