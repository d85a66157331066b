/*
 * Pins the exact text built from a list of JSON deals, down to spaces and line feeds. The helpers
 * parse JSON literals into the list that telegram_deals_message takes, and block_of strips the
 * header so that a case states only its own lines. The tests cover which keys yield a line, which
 * key stands in for a null or empty one, the limit of twenty blocks, and values that make the
 * whole call throw.
 */
#include "notify/deal_message.hpp"

#include <gtest/gtest.h>

#include "core/failure.hpp"

namespace kr::notify {
namespace {

using core::Json;

std::string message_of(std::initializer_list<const char*> deals) {
  std::vector<Json> list;
  for (const char* d : deals) list.push_back(Json::parse(d));
  return telegram_deals_message(list);
}

// The block of the one deal in a message (after the three header lines).
std::string block_of(const char* deal) {
  const std::string text = message_of({deal});
  const std::string head = "🔥 KOVRA AUCTION RADAR\nНовых выгодных лотов: 1\n\n";
  // rfind from position 0 can match only at the very start. EXPECT does not leave the function, so
  // after a mismatch substr still cuts by the header's length.
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  return text.substr(head.size());
}

// Each block ends with its empty line, so a message of one deal ends with one line feed.

TEST(DealMessage, ARadarDealAsInTheExample) {
  // The difference is median minus cheapest, 15000 - 12000 = 3000, and the deviation of -20.0 is
  // printed without its sign.
  EXPECT_EQ(
      message_of({R"({"id": "gdj6", "name": "X", "cheapest": 12000, "median": 15000, "deviation": -20.0,
                            "amount": 1, "total_buyout": 12000, "custom_limit": null, "percent_signal": true,
                            "limit_signal": false})"}),
      "🔥 KOVRA AUCTION RADAR\nНовых выгодных лотов: 1\n\n🔥 X\nЦена: 12 000 ₽\nМедиана: 15 000 ₽\n"
      "Дешевле рынка: 20.0%\nРазница: +3 000 ₽\n");
}

TEST(DealMessage, BlocksByTheKeysPresent) {
  struct Case {
    const char* name;
    const char* deal;
    std::string block;
  };
  // In the first case 2600000 - 2150000.4 = 449999.6 shows as 450 000. The plus is fixed text,
  // hence +-20 for 100 - 120. Without a median there is no difference line. A cheapest of 0 counts
  // as a value, while an item_name of 0 counts as no name.
  const Case cases[] = {
      {"an artefact GlobalDeal",
       R"({"name": "Сердце", "qlt": 3, "ptn": 7, "cheapest": 2150000.4, "median": 2600000, "deviation": -17.31,
           "history_count": 42})",
       "🔥 Сердце\nРедкий | +7\nЦена: 2 150 000 ₽\nМедиана: 2 600 000 ₽\nДешевле рынка: 17.3%\n"
       "Разница: +450 000 ₽\nПродаж в истории: 42\n"},
      {"quality 0 with a null upgrade", R"({"name": "A", "qlt": 0, "ptn": null})", "🔥 A\nОбычный | +0\n"},
      {"a quality beyond the table", R"({"name": "A", "qlt": 9, "ptn": "2"})", "🔥 A\n— | +2\n"},
      {"a null quality gives no line", R"({"name": "A", "qlt": null, "ptn": 4})", "🔥 A\n"},
      {"cheapest 0 is a price; price and buyout are not read",
       R"({"name": "A", "cheapest": 0, "price": 5, "buyout": 6, "median": 100})",
       "🔥 A\nЦена: 0 ₽\nМедиана: 100 ₽\nРазница: +100 ₽\n"},
      {"cheapest null, then price", R"({"name": "A", "cheapest": null, "price": 500})",
       "🔥 A\nЦена: 500 ₽\n"},
      {"buyout last", R"({"name": "A", "buyout": 700})", "🔥 A\nЦена: 700 ₽\n"},
      {"sales_count when history_count is null", R"({"name": "A", "history_count": null, "sales_count": 3})",
       "🔥 A\nПродаж в истории: 3\n"},
      {"an empty name falls to item_name", R"({"name": "", "item_name": "B"})", "🔥 B\n"},
      {"then to the id, in its text form", R"({"name": "", "id": 12345})", "🔥 12345\n"},
      {"no name at all", R"({"name": null, "item_name": 0})", "🔥 Предмет\n"},
      {"a price above the median", R"({"name": "A", "cheapest": 120, "median": 100, "deviation": 20})",
       "🔥 A\nЦена: 120 ₽\nМедиана: 100 ₽\nДешевле рынка: 20.0%\nРазница: +-20 ₽\n"},
      {"numeric texts are read",
       R"({"name": "A", "cheapest": "1000", "median": "1500", "deviation": "-33.35"})",
       "🔥 A\nЦена: 1 000 ₽\nМедиана: 1 500 ₽\nДешевле рынка: 33.4%\nРазница: +500 ₽\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(block_of(c.deal), c.block) << c.name;
}

TEST(DealMessage, TwentyBlocksThenTheRestCounted) {
  std::vector<Json> deals;
  for (int i = 0; i < 25; ++i) deals.push_back(Json{{"name", "D" + std::to_string(i)}});
  const std::string text = telegram_deals_message(deals);
  // The header counts all 25 deals though only D0 to D19 get a block; 25 - 20 leaves the 5 of the
  // last line.
  EXPECT_EQ(text.rfind("🔥 KOVRA AUCTION RADAR\nНовых выгодных лотов: 25\n\n🔥 D0\n\n🔥 D1\n", 0), 0u);
  EXPECT_NE(text.find("🔥 D19\n\n"), std::string::npos);
  EXPECT_EQ(text.find("D20"), std::string::npos);
  const std::string tail = "🔥 D19\n\nЕщё новых лотов: 5";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << "no line feed after the last line";

  // Exactly twenty deals fit, so the line about the rest must vanish rather than report 0.
  deals.resize(20);
  EXPECT_EQ(telegram_deals_message(deals).find("Ещё"), std::string::npos);
}

TEST(DealMessage, AValueThatIsNoNumberWhereOneIsNeededStopsTheBatch) {
  // Null or absent values are tolerated, as the block cases show, but text that is not a number,
  // or an array, throws. The first deal carries a valid qlt because the upgrade is shown only
  // beside a quality.
  const char* deals[] = {
      R"({"name": "A", "qlt": 1, "ptn": "семь"})",
      R"({"name": "A", "deviation": "много"})",
      R"({"name": "A", "median": "дорого", "cheapest": 5})",
      R"({"name": "A", "median": 5, "cheapest": [1]})",
  };
  for (const char* deal : deals) EXPECT_THROW(message_of({deal}), core::Failure) << deal;
}

}  // namespace
}  // namespace kr::notify
