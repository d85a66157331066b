// Tests of what the item panel shows for a summary: the worked example whole, then every colour and text
// boundary of the cards, the signal line and the row tags, and the missing-data cases.
#include "market/display.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace kr::market {
namespace {

// A summary whose cheapest lot lies `deviation` percent from a median of 1000, over 7 sales.
MarketSummary summary_at(double deviation) {
  // The derived fields are worked out here by hand, so the cases do not depend on
  // calculate_market. A deviation of -20.0 gives a cheapest lot of 800 and a difference of -200.
  MarketSummary s;
  s.median = 1000.0;
  s.cheapest = 1000.0 + deviation * 10;
  s.deviation = deviation;
  s.difference = deviation * 10;
  s.history_count = 7;
  // The lot holds one piece, so its price and its price per piece are equal. It repeats the
  // summary's deviation, which lets a single case check both the card and the row.
  s.lots = {{1, std::nullopt, *s.cheapest, *s.cheapest, deviation}};
  return s;
}

TEST(MarketDisplay, WorkedExample) {
  MarketSummary s;
  s.median = 650.0;
  s.cheapest = 520.0;
  s.deviation = -20.0;
  s.difference = -130.0;
  s.history_count = 4;
  // The fields are amount, bid, lot price, price per piece and deviation. Two pieces for 1300 cost
  // 650 each, exactly the median, and 750 lies 100 above 650, which is 15.38 percent.
  s.lots = {{1, 500.0, 520.0, 520.0, -20.0},
            {1, std::nullopt, 520.0, 520.0, -20.0},
            {2, 400.0, 1300.0, 650.0, 0.0},
            {2, std::nullopt, 1500.0, 750.0, 15.384615384615385}};
  const MarketDisplay d = market_display(s);
  // An empty colour means the display sets none for this label, which is different from setting a
  // plain one.
  EXPECT_EQ(d.cheapest, (LabelLook{"520 ₽", std::nullopt}));
  EXPECT_EQ(d.median, (LabelLook{"650 ₽", std::nullopt}));
  EXPECT_EQ(d.deviation, (LabelLook{"-20.0%", "#32d9e6"}));
  EXPECT_EQ(d.difference, (LabelLook{"-130 ₽", "#32d9e6"}));
  EXPECT_EQ(d.signal,
            (LabelLook{"🔥 Минимальный лот на 20.0% ДЕШЕВЛЕ медианы. История: 4 продаж.", "#32d9e6"}));
  // The stripe follows the row's position in the whole table, counted from 1. The two very_good
  // rows still count, so the third row is odd and the fourth even.
  const std::vector<LotRow> rows = {
      {{"1", "1", "500 ₽", "520 ₽", "520 ₽", "-20.0%"}, "very_good"},
      {{"2", "1", "—", "520 ₽", "520 ₽", "-20.0%"}, "very_good"},
      {{"3", "2", "400 ₽", "1 300 ₽", "650 ₽", "+0.0%"}, "odd"},
      {{"4", "2", "—", "1 500 ₽", "750 ₽", "+15.4%"}, "even"},
  };
  EXPECT_EQ(d.rows, rows);
}

// The card, the signal line and the row tag have their own limits, so each look has its own
// expected field. The percentage text is shared by the card and the row's last cell.
struct Boundary {
  const char* name;
  double deviation;
  const char* card_text;
  const char* card_colour;
  const char* signal;
  const char* signal_colour;
  const char* row_tag;  // of row 1
};

// Colours, wording and tags are chosen from the raw number, and only the text is rounded to one
// decimal. So -19.99 prints as -20.0% but is tagged good, and 14.99 prints as +15.0% but keeps the
// plain card colour. Cheap limits are -15 and -20, and dear ones are 15 for the card and 20 for
// the row. Each limit belongs to the stronger side.
const Boundary BOUNDARIES[] = {
    {"-20.0 is very good", -20.0, "-20.0%", "#32d9e6",
     "🔥 Минимальный лот на 20.0% ДЕШЕВЛЕ медианы. История: 7 продаж.", "#32d9e6", "very_good"},
    {"-19.99 is good only", -19.99, "-20.0%", "#32d9e6",
     "🔥 Минимальный лот на 20.0% ДЕШЕВЛЕ медианы. История: 7 продаж.", "#32d9e6", "good"},
    {"-15.0 is a deal", -15.0, "-15.0%", "#32d9e6",
     "🔥 Минимальный лот на 15.0% ДЕШЕВЛЕ медианы. История: 7 продаж.", "#32d9e6", "good"},
    {"-14.96 shows -15.0 but is no deal", -14.96, "-15.0%", "#e6c75c",
     "Минимальный лот дешевле медианы на 15.0%. История: 7 продаж.", "#9ca7b5", "odd"},
    {"-0.04 is below the median", -0.04, "-0.0%", "#e6c75c",
     "Минимальный лот дешевле медианы на 0.0%. История: 7 продаж.", "#9ca7b5", "odd"},
    {"0 equals the median", 0.0, "+0.0%", "#f3f8fb",
     "Минимальный лот примерно равен медиане. История: 7 продаж.", "#9ca7b5", "odd"},
    {"+0.04 is above the median", 0.04, "+0.0%", "#f3f8fb",
     "Минимальный активный лот сейчас на 0.0% ДОРОЖЕ медианы. История: 7 продаж.", "#9ca7b5", "odd"},
    {"14.99 is plain", 14.99, "+15.0%", "#f3f8fb",
     "Минимальный активный лот сейчас на 15.0% ДОРОЖЕ медианы. История: 7 продаж.", "#9ca7b5", "odd"},
    {"15.0 is expensive on the card, not in the table", 15.0, "+15.0%", "#ff9a9f",
     "Минимальный активный лот сейчас на 15.0% ДОРОЖЕ медианы. История: 7 продаж.", "#9ca7b5", "odd"},
    {"19.99 is not yet expensive", 19.99, "+20.0%", "#ff9a9f",
     "Минимальный активный лот сейчас на 20.0% ДОРОЖЕ медианы. История: 7 продаж.", "#9ca7b5", "odd"},
    {"20.0 is expensive", 20.0, "+20.0%", "#ff9a9f",
     "Минимальный активный лот сейчас на 20.0% ДОРОЖЕ медианы. История: 7 продаж.", "#9ca7b5", "expensive"},
};

TEST(MarketDisplay, DeviationBoundaries) {
  for (const Boundary& b : BOUNDARIES) {
    // All cases fail on the same lines below, so the trace is what tells which one it was.
    SCOPED_TRACE(b.name);
    const MarketDisplay d = market_display(summary_at(b.deviation));
    EXPECT_EQ(d.deviation, (LabelLook{b.card_text, b.card_colour}));
    EXPECT_EQ(d.signal, (LabelLook{b.signal, b.signal_colour}));
    // This has to be an ASSERT, because the next lines index the first row and an empty vector
    // would make that undefined.
    ASSERT_EQ(d.rows.size(), 1u);
    EXPECT_EQ(d.rows[0].values[5], b.card_text);
    EXPECT_EQ(d.rows[0].tag, b.row_tag);
  }
}

// The sign and colour come from the value before rounding, so 0.3 shows as +0 in the dear colour
// while an exact 0 has no sign. 1234.5 lies exactly halfway and goes to the even 1 234.
TEST(MarketDisplay, DifferenceSignAndColour) {
  struct Case {
    const char* name;
    double difference;
    LabelLook look;
  } cases[] = {
      {"+0.3 rounds to +0 and is above", 0.3, {"+0 ₽", "#ff9a9f"}},
      {"-0.3 rounds to -0 and is below", -0.3, {"-0 ₽", "#32d9e6"}},
      {"exactly 0 is plain", 0.0, {"0 ₽", "#f3f8fb"}},
      {"+1234.5 carries a plus", 1234.5, {"+1 234 ₽", "#ff9a9f"}},
      {"-130 carries its own minus", -130.0, {"-130 ₽", "#32d9e6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The deviation stays at 0, so a colour on this card can only come from the difference.
    MarketSummary s = summary_at(0.0);
    s.difference = c.difference;
    EXPECT_EQ(market_display(s).difference, c.look);
  }
}

TEST(MarketDisplay, NoSalesButLots) {
  MarketSummary s;
  s.cheapest = 100.0;
  // The lots carry no deviation of their own, so no price tag applies and the rows fall back to
  // plain striping.
  for (int i = 0; i < 3; ++i) s.lots.push_back({1, std::nullopt, 100.0 + i, 100.0 + i, std::nullopt});
  const MarketDisplay d = market_display(s);
  EXPECT_EQ(d.cheapest, (LabelLook{"100 ₽", std::nullopt}));
  EXPECT_EQ(d.median, (LabelLook{"—", std::nullopt}));
  // The deviation card gets an explicit white along with its dash, while the difference card gets
  // no colour at all.
  EXPECT_EQ(d.deviation, (LabelLook{"—", "white"}));
  EXPECT_EQ(d.difference, (LabelLook{"—", std::nullopt}));
  EXPECT_EQ(d.signal, (LabelLook{"Недостаточно истории продаж для расчёта медианы.", "#e6a23c"}));
  ASSERT_EQ(d.rows.size(), 3u);
  EXPECT_EQ(d.rows[0].values[5], "—");
  EXPECT_EQ(d.rows[0].tag, "odd");
  EXPECT_EQ(d.rows[1].tag, "even");
  EXPECT_EQ(d.rows[2].tag, "odd");
}

// The median needs only sales, so it is still shown. Deviation and difference need a lot to
// compare with and turn into dashes, and the signal still reports the number of sales.
TEST(MarketDisplay, SalesButNoLots) {
  MarketSummary s;
  s.median = 650.0;
  s.history_count = 12;
  const MarketDisplay d = market_display(s);
  EXPECT_EQ(d.cheapest.text, "—");
  EXPECT_EQ(d.median.text, "650 ₽");
  EXPECT_EQ(d.deviation, (LabelLook{"—", "white"}));
  EXPECT_EQ(d.difference, (LabelLook{"—", std::nullopt}));
  EXPECT_EQ(d.signal, (LabelLook{"История: 12 продаж. Активных лотов с ценой выкупа нет.", "#e6a23c"}));
  EXPECT_TRUE(d.rows.empty());
}

// A percentage of a zero median would mean dividing by zero. The median itself is still a real
// value and shows as 0 ₽ rather than a dash, and the signal gives the reason for the missing
// deviation.
TEST(MarketDisplay, MedianAtOrBelowZeroWithLots) {
  MarketSummary s;
  s.median = 0.0;
  s.cheapest = 50.0;
  s.history_count = 3;
  s.lots = {{1, std::nullopt, 50.0, 50.0, std::nullopt}, {1, std::nullopt, 60.0, 60.0, std::nullopt}};
  const MarketDisplay d = market_display(s);
  EXPECT_EQ(d.median.text, "0 ₽");
  EXPECT_EQ(d.deviation, (LabelLook{"—", "white"}));
  EXPECT_EQ(d.difference.text, "—");
  EXPECT_EQ(
      d.signal,
      (LabelLook{
          "Медиана продаж не выше 0 ₽, отклонение не рассчитывается. История: 3 продаж.",
          "#e6a23c"}));
  EXPECT_EQ(d.rows[0].tag, "odd");
  EXPECT_EQ(d.rows[1].tag, "even");
  // Without lots the missing-lots text still applies.
  s.cheapest.reset();
  // The cheapest price and the lots describe the same offers, so they are emptied together.
  s.lots.clear();
  EXPECT_EQ(market_display(s).signal.text, "История: 3 продаж. Активных лотов с ценой выкупа нет.");
}

// Two sales of 1.7e308 give an infinite median (their sum overflows), and the deviation from it is not a
// number: no card, cell or line shows "inf ₽" or "-nan%".
TEST(MarketDisplay, NumbersThatAreNotFiniteShowADash) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  MarketSummary s;
  s.median = inf;
  // This price is large but still finite, as the largest double is about 1.797e308, so its card
  // must show digits and not a dash.
  s.cheapest = 1.7e308;
  s.deviation = nan;
  s.difference = -inf;
  s.history_count = 2;
  // The bad values are spread over the columns: the first row has them in the bid and the
  // deviation, the second in both prices and the deviation.
  s.lots = {{1, inf, 1.7e308, 1.7e308, nan}, {2, std::nullopt, inf, inf, -inf}};
  const MarketDisplay d = market_display(s);
  EXPECT_EQ(d.median, (LabelLook{"—", std::nullopt}));
  EXPECT_EQ(d.deviation, (LabelLook{"—", "white"}));
  EXPECT_EQ(d.difference, (LabelLook{"—", std::nullopt}));
  // The digits are written out in full. The double nearest to 1.7e308 lies slightly below it, so
  // the text starts with 169 and not 170.
  EXPECT_EQ(d.cheapest.text.substr(0, 4), "169 ") << "a finite price keeps its digits";
  // Comparisons with NaN are false, so no limit could place this deviation. It gets a text of its
  // own instead of the cheaper or dearer wording.
  EXPECT_EQ(d.signal,
            (LabelLook{"Цены вне расчётного диапазона, отклонение не рассчитывается. История: 2 продаж.",
                       "#e6a23c"}));
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[0].values[2], "—");
  EXPECT_EQ(d.rows[0].values[5], "—");
  EXPECT_EQ(d.rows[1].values[3], "—");
  EXPECT_EQ(d.rows[1].values[4], "—");
  EXPECT_EQ(d.rows[1].values[5], "—");
  for (const LotRow& row : d.rows) {
    for (const std::string& value : row.values) {
      EXPECT_EQ(value.find("inf"), std::string::npos) << value;
      EXPECT_EQ(value.find("nan"), std::string::npos) << value;
    }
  }
}

// Unlike the test above, this one takes the summary from calculate_market, so the overflow arises
// from parsed sales. The cheapest price does not depend on the sales and stays at 500.
TEST(MarketDisplay, SalesNearTheLargestDoubleAsTheAuctionSendsThem) {
  const MarketDisplay d =
      market_display(calculate_market(Json::parse(R"([{"buyoutPrice": 500, "amount": 1}])"),
                                      Json::parse(R"([{"price": 1.7e308}, {"price": 1.7e308}])")));
  EXPECT_EQ(d.median.text, "—");
  EXPECT_EQ(d.deviation.text, "—");
  EXPECT_EQ(d.difference.text, "—");
  EXPECT_EQ(d.cheapest.text, "500 ₽");
  EXPECT_EQ(d.rows.at(0).values[5], "—");
}

TEST(MarketDisplay, At250LotsTheTableStopsAt200) {
  MarketSummary s;
  s.median = 1000.0;
  s.history_count = 1;
  for (int i = 0; i < 250; ++i) {
    // Prices run from 700 to 949, already ascending, and their deviations from -30 to -5.1
    // percent.
    const double price = 700.0 + i;
    s.lots.push_back({1, std::nullopt, price, price, (price - 1000.0) / 10.0});
  }
  s.cheapest = s.lots.front().per_item;
  s.deviation = s.lots.front().deviation;
  s.difference = -300.0;
  const MarketDisplay d = market_display(s);
  ASSERT_EQ(d.rows.size(), MAX_TABLE_ROWS);
  EXPECT_EQ(d.rows.front().values[0], "1");
  EXPECT_EQ(d.rows.back().values[0], "200");
  // The 200th lot has index 199 and costs 899. The cut drops the dearest lots, so the cheapest
  // card still matches the first row.
  EXPECT_EQ(d.rows.back().values[4], "899 ₽");
  EXPECT_EQ(d.cheapest.text, d.rows.front().values[4]);
}

TEST(MarketDisplay, BidAndAmountCells) {
  MarketSummary s = summary_at(-5.0);
  // Three pieces for 2400 cost 800 each. Only the lots are replaced, so these cells must come from
  // the lot and not from the summary's own figures.
  s.lots = {{3, 1234567.891, 2400.0, 800.0, -20.0}};
  const LotRow row = market_display(s).rows.at(0);
  EXPECT_EQ(row.values[1], "3");
  EXPECT_EQ(row.values[2], "1 234 568 ₽");
  EXPECT_EQ(row.values[3], "2 400 ₽");
  EXPECT_EQ(row.values[4], "800 ₽");
}

TEST(MarketDisplay, LoadingAndErrorTexts) {
  const MarketDisplay d = loading_display();
  EXPECT_EQ(d.cheapest, (LabelLook{"—", std::nullopt}));
  EXPECT_EQ(d.median, (LabelLook{"—", std::nullopt}));
  EXPECT_EQ(d.deviation, (LabelLook{"—", "white"}));
  EXPECT_EQ(d.difference, (LabelLook{"—", std::nullopt}));
  EXPECT_EQ(d.signal, (LabelLook{"Получаю данные...", "#9ca7b5"}));
  EXPECT_TRUE(d.rows.empty());
  EXPECT_EQ(error_dialog_text("RuntimeError: Proxy HTTP 502"),
            "Не удалось получить данные:\n\nRuntimeError: Proxy HTTP 502");
}

}  // namespace
}  // namespace kr::market
