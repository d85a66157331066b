// The market view end to end on real Tk against the fake service over HTTPS: the worked example on the
// panel and in the table, the requests of one load, an item opened while another loads, failures with
// and without a current item, and the user's column sort across a reload.
#include <gtest/gtest.h>

#include "market/market_view_fixture.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

namespace paths = ui::paths;

// The Cyrillic letters and the angle quotes also check that a name comes through the watchlist's
// JSON and Tk unchanged.
const std::string ELBRUS = "Детектор узкого диапазона «Эльбрус»";

// Four of the seven lots remain: a buyout of 0, an unreadable bid and an amount of 2.5 each drop
// theirs. Row 3 shows 400 because its current price is 0 and the start price steps in. The usable
// sales come to 500, 900, 700 and 600 per piece, so the median is (600 + 700) / 2 = 650.
const std::vector<TableRow> EXAMPLE_ROWS = {
    {{"1", "1", "500 ₽", "520 ₽", "520 ₽", "-20.0%"}, "very_good"},
    {{"2", "1", "—", "520 ₽", "520 ₽", "-20.0%"}, "very_good"},
    {{"3", "2", "400 ₽", "1 300 ₽", "650 ₽", "+0.0%"}, "odd"},
    {{"4", "2", "—", "1 500 ₽", "750 ₽", "+15.4%"}, "even"},
};

TEST_F(MarketViewTest, ShowsTheWorkedExampleExactly) {
  serve_example("gdj6");
  // The helper returns only once the first load has ended, so the labels can be read without
  // further waiting.
  open_market_window({{"gdj6", ELBRUS}});

  EXPECT_EQ(text(paths::item_name_label), ELBRUS);
  EXPECT_EQ(text(paths::item_info_label), "ID: gdj6   |   Регион: RU");
  EXPECT_EQ(text(paths::ui_api_state), "● API: подключено");
  EXPECT_EQ(colour(paths::ui_api_state), "#32d9e6");
  EXPECT_EQ(text(paths::cheapest_value), "520 ₽");
  EXPECT_EQ(text(paths::median_value), "650 ₽");
  EXPECT_EQ(text(paths::deviation_value), "-20.0%");
  EXPECT_EQ(colour(paths::deviation_value), "#32d9e6");
  EXPECT_EQ(text(paths::difference_value), "-130 ₽");
  EXPECT_EQ(colour(paths::difference_value), "#32d9e6");
  EXPECT_EQ(text(paths::signal_label), "🔥 Минимальный лот на 20.0% ДЕШЕВЛЕ медианы. История: 4 продаж.");
  EXPECT_EQ(colour(paths::signal_label), "#32d9e6");
  EXPECT_EQ(table(), EXAMPLE_ROWS);
  EXPECT_EQ(text(paths::refresh_button), "ОБНОВИТЬ");
  EXPECT_EQ(cget(std::string(paths::refresh_button), "-state"), "normal");
  EXPECT_EQ(gui.call({std::string(paths::watchlist_listbox), "curselection"}).str(), "0");
  EXPECT_TRUE(dialogs_.shown().empty());

  // Lots first, then sales, each with its own parameters.
  const std::vector<RecordedRequest> requests = proxy_requests();
  ASSERT_EQ(requests.size(), 2u);
  // The bodies are compared as text, so the order of the keys counts as well as their values. Only
  // the lots are requested with a sort.
  EXPECT_EQ(
      requests[0].json()->dump(),
      R"({"endpoint":"/RU/auction/gdj6/lots","params":{"limit":200,"offset":0,"sort":"buyout_price","order":"asc"}})");
  EXPECT_EQ(requests[1].json()->dump(),
            R"({"endpoint":"/RU/auction/gdj6/history","params":{"limit":200,"offset":0}})");
}

TEST_F(MarketViewTest, AnItemOpenedWhileAnotherLoadsIsShownAndTheFirstResultDropped) {
  serve_example("b2");
  KovraAuctionRadar& w = open_market_window({{"gdj6", ELBRUS}, {"b2", "Второй"}});
  // The opening load has already sent its requests. Clearing them lets the counts below start with
  // the load of a1.
  svc.clear_requests();

  const int gate = svc.new_gate();
  // The fault has to be queued before the item is selected, because selecting it starts the load.
  svc.push_fault("/RU/auction/a1/lots", Fault::held(gate));
  w.select_item("a1", "Первый (не в списке)");
  EXPECT_EQ(gui.call({std::string(paths::watchlist_listbox), "curselection"}).str(), "0");  // kept as it was
  // B must be chosen while A's load is really under way, so the test first waits until A's request
  // has reached the service.
  ASSERT_TRUE(pump_until([&] { return !proxy_requests().empty(); }, 3000));
  w.select_item("b2", "Второй");
  // B shows at once, with dashes and the waiting signal, while A's load still runs.
  EXPECT_EQ(text(paths::item_name_label), "Второй");
  EXPECT_EQ(text(paths::item_info_label), "ID: b2   |   Регион: RU");
  EXPECT_EQ(gui.call({std::string(paths::watchlist_listbox), "curselection"}).str(), "1");
  for (auto card :
       {paths::cheapest_value, paths::median_value, paths::deviation_value, paths::difference_value})
    EXPECT_EQ(text(card), "—");
  EXPECT_EQ(text(paths::signal_label), "Получаю данные...");
  EXPECT_EQ(colour(paths::signal_label), "#9ca7b5");
  EXPECT_TRUE(table().empty());
  // This is still A's load. B has been shown but not yet requested.
  EXPECT_TRUE(w.market.is_loading);
  EXPECT_EQ(text(paths::refresh_button), "ЗАГРУЗКА...");

  // A's result arrives and is dropped; then B loads (its first answer held until this is seen).
  const int later = svc.new_gate();
  // B's load starts by itself once A's has ended, so its fault must be in place before A's gate
  // opens.
  svc.push_fault("/RU/auction/b2/lots", Fault::held(later));
  svc.open_gate(gate);
  ASSERT_TRUE(pump_until([&] { return svc.held_at(later) == 1; }, 5000));
  // The three requests are A's lots, A's sales and B's held lots. B's sales are not requested
  // until its lots have been answered.
  EXPECT_EQ(proxy_requests().size(), 3u);
  EXPECT_EQ(text(paths::signal_label), "Получаю данные...");
  EXPECT_TRUE(table().empty());
  svc.open_gate(later);
  // The end of loading alone would not show that B's rows have arrived, so the filled table is
  // part of the condition.
  ASSERT_TRUE(pump_until([&] { return !w.market.is_loading && !table().empty(); }, 10000));
  // A's load is not cut short when B is chosen: its sales are still requested, and only the result
  // is dropped.
  EXPECT_EQ(endpoints(), (std::vector<std::string>{"/RU/auction/a1/lots", "/RU/auction/a1/history",
                                                   "/RU/auction/b2/lots", "/RU/auction/b2/history"}));
  EXPECT_EQ(table(), EXAMPLE_ROWS);
  EXPECT_EQ(text(paths::item_name_label), "Второй");
  EXPECT_EQ(text(paths::cheapest_value), "520 ₽");
  EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(MarketViewTest, ReturningToTheLoadingItemShowsItsOwnResult) {
  serve_example("a1");
  KovraAuctionRadar& w = open_market_window({{"gdj6", ELBRUS}, {"b2", "Второй"}});
  svc.clear_requests();
  const int gate = svc.new_gate();
  svc.push_fault("/RU/auction/a1/lots", Fault::held(gate));
  w.select_item("a1", "Первый");
  ASSERT_TRUE(pump_until([&] { return !proxy_requests().empty(); }, 3000));
  // Both selections happen without pumping events in between, and A's answer is still held.
  // Whether a result is shown depends on the item that is current when it arrives, so A's counts
  // again.
  w.select_item("b2", "Второй");
  w.select_item("a1", "Первый");  // back before A's answer: A is current again
  EXPECT_EQ(text(paths::signal_label), "Получаю данные...");
  svc.open_gate(gate);
  ASSERT_TRUE(wait_until_idle(w));
  // The extra time would let an unwanted follow-up load for B start, which the request list below
  // would then reveal.
  pump_for(200);
  EXPECT_EQ(table(), EXAMPLE_ROWS);
  EXPECT_EQ(text(paths::item_name_label), "Первый");
  EXPECT_EQ(text(paths::cheapest_value), "520 ₽");
  EXPECT_FALSE(w.market.is_loading);
  // A's load was shown as it came; B was never loaded.
  EXPECT_EQ(endpoints(), (std::vector<std::string>{"/RU/auction/a1/lots", "/RU/auction/a1/history"}));
  EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(MarketViewTest, OpeningTheShownItemAgainClearsAndReloadsIt) {
  serve_example("gdj6");
  KovraAuctionRadar& w = open_market_window({{"gdj6", ELBRUS}});
  ASSERT_EQ(table(), EXAMPLE_ROWS);
  svc.clear_requests();
  const int gate = svc.new_gate();
  svc.push_fault("/RU/auction/gdj6/lots", Fault::held(gate));
  // Choosing the item already shown is not skipped: it empties the panel and loads again, whereas
  // the refresh button keeps the old figures until an answer comes.
  w.select_item("gdj6", ELBRUS);
  for (auto card :
       {paths::cheapest_value, paths::median_value, paths::deviation_value, paths::difference_value})
    EXPECT_EQ(text(card), "—");
  // The loading display sets white for the deviation but no colour for the difference, so the cyan
  // from the last result remains there.
  EXPECT_EQ(colour(paths::deviation_value), "white");
  EXPECT_EQ(colour(paths::difference_value), "#32d9e6");  // the difference card keeps its colour
  EXPECT_EQ(text(paths::signal_label), "Получаю данные...");
  EXPECT_TRUE(table().empty());
  EXPECT_TRUE(w.market.is_loading);
  svc.open_gate(gate);
  ASSERT_TRUE(wait_until_idle(w));
  EXPECT_EQ(table(), EXAMPLE_ROWS);
  EXPECT_EQ(endpoints(), (std::vector<std::string>{"/RU/auction/gdj6/lots", "/RU/auction/gdj6/history"}));
}

TEST_F(MarketViewTest, AFailedReloadKeepsTheMarketAndShowsTheDialog) {
  struct Case {
    const char* name;
    Fault fault;
    std::string error;  // the dialog's text after its lead line (a prefix for platform failures)
    bool exact;
  };
  // A detail sent by the service replaces the plain status text. The parser's own message is not
  // fixed here, so the last case compares only the start.
  const Case cases[] = {
      {"502 without detail", Fault::status(502), "RuntimeError: Proxy HTTP 502", true},
      {"500 with a detail", Fault::status(500, core::Json("Сервер занят")), "RuntimeError: Сервер занят",
       true},
      {"an answer that is not JSON", Fault::non_json_ok(), "JSONDecodeError: ", false},
  };
  serve_example("gdj6");
  KovraAuctionRadar& w = open_market_window({{"gdj6", ELBRUS}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case expects exactly one dialog, so those of the case before must be gone.
    dialogs_.clear();
    // A queued fault is used up by one request, which is why the refresh after the loop succeeds
    // without removing anything.
    svc.push_fault("/RU/auction/gdj6/lots", c.fault);
    gui.call({std::string(paths::refresh_button), "invoke"});
    ASSERT_TRUE(wait_until_idle(w));
    // A failure replaces only the signal line and the API state. The rows and cards of the last
    // good load stay.
    EXPECT_EQ(table(), EXAMPLE_ROWS);
    EXPECT_EQ(text(paths::cheapest_value), "520 ₽");
    EXPECT_EQ(text(paths::deviation_value), "-20.0%");
    EXPECT_EQ(text(paths::signal_label), "Не удалось получить данные.");
    EXPECT_EQ(colour(paths::signal_label), "#ff6767");
    EXPECT_EQ(text(paths::ui_api_state), "● API: ошибка");
    EXPECT_EQ(colour(paths::ui_api_state), "#ff7b83");
    EXPECT_EQ(text(paths::refresh_button), "ОБНОВИТЬ");
    const auto shown = dialogs_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, core::RecordingDialogs::Kind::error);
    EXPECT_EQ(shown[0].title, "Kovra Auction Radar");
    const std::string lead = "Не удалось получить данные:\n\n";
    if (c.exact)
      EXPECT_EQ(shown[0].message, lead + c.error);
    else
      EXPECT_EQ(shown[0].message.rfind(lead + c.error, 0), 0u) << shown[0].message;
  }
  // The next good load shows the market as connected again.
  gui.call({std::string(paths::refresh_button), "invoke"});
  // Nothing has to be reset after an error: a successful load puts back both the API state and the
  // signal line.
  ASSERT_TRUE(wait_until_idle(w));
  EXPECT_EQ(text(paths::ui_api_state), "● API: подключено");
  EXPECT_EQ(text(paths::signal_label).rfind("🔥 ", 0), 0u);
}

TEST_F(MarketViewTest, AFailureOfAnItemNoLongerShownIsSilentAndTheCurrentItemLoads) {
  serve_example("b2");
  KovraAuctionRadar& w = open_market_window({{"gdj6", ELBRUS}, {"b2", "Второй"}});
  dialogs_.clear();
  const int gate = svc.new_gate();
  Fault slow_failure = Fault::status(502);
  // The fault carries both a status and a gate, so the request is held first and fails only when
  // the gate opens.
  slow_failure.gate = gate;
  svc.push_fault("/RU/auction/a1/lots", slow_failure);
  w.select_item("a1", "Первый");
  w.select_item("b2", "Второй");
  svc.open_gate(gate);  // A fails only now, after B was chosen
  // Nothing is pressed to load B. The end of A's load has to start it even though that load
  // failed.
  ASSERT_TRUE(pump_until([&] { return !w.market.is_loading && !table().empty(); }, 10000));
  EXPECT_TRUE(dialogs_.shown().empty());
  EXPECT_EQ(text(paths::ui_api_state), "● API: подключено");
  EXPECT_EQ(table(), EXAMPLE_ROWS);
}

TEST_F(MarketViewTest, AResultAfterTheCurrentItemWasRemovedIsDropped) {
  KovraAuctionRadar& w = open_market_window({{"gdj6", ELBRUS}});
  svc.clear_requests();
  const int gate = svc.new_gate();
  svc.push_fault("/RU/auction/gdj6/lots", Fault::held(gate));
  gui.call({std::string(paths::refresh_button), "invoke"});
  w.clear_market_display();
  // Without a current id the finished load has no item to belong to, so it must neither be shown
  // nor start another load.
  w.market.current_item_id.reset();  // as removing the open item from the watchlist does
  svc.open_gate(gate);
  ASSERT_TRUE(wait_until_idle(w));
  pump_for(300);
  EXPECT_TRUE(table().empty());
  // The signal line is the telling check here. No lots were set for this item, but a displayed
  // result would have replaced the waiting text.
  EXPECT_EQ(text(paths::signal_label), "Получаю данные...");
  EXPECT_EQ(proxy_requests().size(), 2u);  // the dropped load's two, and nothing after
}

TEST_F(MarketViewTest, RefreshDoesNothingWithoutAnItemOrWhileALoadRuns) {
  KovraAuctionRadar& w = open_market_window({{"gdj6", ELBRUS}});
  svc.clear_requests();
  const int gate = svc.new_gate();
  svc.push_fault("/RU/auction/gdj6/lots", Fault::held(gate));
  // The load is marked as running before refresh returns, so the second call already finds it and
  // does nothing.
  w.refresh();
  w.refresh();  // a second load does not start
  EXPECT_EQ(cget(std::string(paths::refresh_button), "-state"), "disabled");
  svc.open_gate(gate);
  ASSERT_TRUE(wait_until_idle(w));
  pump_for(200);
  EXPECT_EQ(proxy_requests().size(), 2u);
  // An empty id counts as no item, just like a missing one.
  w.market.current_item_id = "";
  w.refresh();
  // Checking at once is enough, since a load that had started would already have set the flag.
  EXPECT_FALSE(w.market.is_loading);
  w.market.current_item_id.reset();
  w.refresh();
  EXPECT_FALSE(w.market.is_loading);
}

TEST_F(MarketViewTest, HeadingClicksSortStablyWithEmptyCellsLast) {
  serve_example("gdj6");
  open_market_window({{"gdj6", ELBRUS}});
  const auto heading = [&](const char* key) {
    return gui.call({std::string(paths::tree), "heading", key, "-text"}).str();
  };
  click_heading("bid");  // 500, —, 400, — -> 400, 500, then the two without a bid in their order
  // Sorting moves the rows but does not renumber them, so the first column reveals the order in
  // which the lots came.
  EXPECT_EQ(column(0), (std::vector<std::string>{"3", "1", "2", "4"}));
  EXPECT_EQ(heading("bid"), "Текущая ставка ▲");
  click_heading("bid");
  // Only the rows with a bid swap places. Those without one stay last in both directions and keep
  // their order, 2 before 4.
  EXPECT_EQ(column(0), (std::vector<std::string>{"1", "3", "2", "4"}));
  EXPECT_EQ(heading("bid"), "Текущая ставка ▼");
  click_heading("per_item");  // a new column starts ascending; equal prices keep their present order
  EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3", "4"}));
  click_heading("per_item");  // descending does not reverse the tie of rows 1 and 2
  EXPECT_EQ(column(0), (std::vector<std::string>{"4", "3", "1", "2"}));
  EXPECT_EQ(heading("per_item"), "Цена за 1 шт. ▼");
  // Only the sorted column carries an arrow, so choosing another one must restore the plain
  // heading here.
  EXPECT_EQ(heading("bid"), "Текущая ставка");
  // Tags travel with their rows.
  EXPECT_EQ(table().front().tag, "even");
  EXPECT_EQ(table().back().tag, "very_good");
  // Sorting by number brings back the loaded order, because the numbers were given out before any
  // click.
  click_heading("number");
  EXPECT_EQ(table(), EXAMPLE_ROWS);
  EXPECT_EQ(heading("number"), "# ▲");
  EXPECT_EQ(heading("per_item"), "Цена за 1 шт.");
}

TEST_F(MarketViewTest, SortingAnEmptyTableOnlyTurnsTheHeading) {
  // The item has an empty list of lots, so the load succeeds and simply leaves no rows.
  svc.set_lots("gdj6", core::Json::array());
  KovraAuctionRadar& w = open_market_window({{"gdj6", ELBRUS}});
  ASSERT_TRUE(table().empty());
  click_heading("amount");
  EXPECT_EQ(gui.call({std::string(paths::tree), "heading", "amount", "-text"}).str(), "Количество ▲");
  click_heading("amount");
  EXPECT_EQ(gui.call({std::string(paths::tree), "heading", "amount", "-text"}).str(), "Количество ▼");
  // The column and direction are remembered even with nothing to sort, ready for rows that arrive
  // later.
  EXPECT_EQ(w.lots_table.main_table_sort_col, "amount");
  EXPECT_TRUE(w.lots_table.main_table_sort_reverse);
  EXPECT_TRUE(table().empty());
}

TEST_F(MarketViewTest, TheUsersSortIsKeptAcrossARefresh) {
  KovraAuctionRadar& w = open_market_window({{"gdj6", ELBRUS}});
  click_heading("per_item");
  click_heading("per_item");
  ASSERT_EQ(w.lots_table.main_table_sort_col, "per_item");
  ASSERT_TRUE(w.lots_table.main_table_sort_reverse);
  // The example is set only after the clicks, so the table was empty until now and the order below
  // can only come from applying the remembered sort to the new rows.
  serve_example("gdj6");
  gui.call({std::string(paths::refresh_button), "invoke"});
  ASSERT_TRUE(wait_until_idle(w));
  // Descending by price per piece gives 750, 650 and then the two at 520. That tie keeps its
  // loaded order, 1 before 2.
  EXPECT_EQ(column(0), (std::vector<std::string>{"4", "3", "1", "2"}));
  EXPECT_EQ(gui.call({std::string(paths::tree), "heading", "per_item", "-text"}).str(), "Цена за 1 шт. ▼");
  EXPECT_EQ(w.lots_table.main_table_sort_col, "per_item");
  EXPECT_TRUE(w.lots_table.main_table_sort_reverse);
  click_heading("per_item");  // the next click reverses as usual
  EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(gui.call({std::string(paths::tree), "heading", "per_item", "-text"}).str(), "Цена за 1 шт. ▲");
}

TEST_F(MarketViewTest, AtMost200RowsOfManyLots) {
  core::Json lots = core::Json::array();
  // Buyouts run from 1000 to 3490 in steps of 10, one piece each, so the first page holds the
  // cheapest 200.
  for (int i = 0; i < 250; ++i) lots.push_back({{"buyoutPrice", 1000 + 10 * i}});
  svc.set_lots("gdj6", lots);
  // A single sale makes the median 2000, which puts the cheapest lot at (1000 - 2000) / 2000 = -50
  // percent.
  svc.set_sales("gdj6", core::Json::parse(R"([{"price": 2000}])"));
  open_market_window({{"gdj6", ELBRUS}});
  // The service answers one page of 200; the table shows them all, numbered from 1.
  const std::vector<TableRow> rows = table();
  ASSERT_EQ(rows.size(), 200u);
  EXPECT_EQ(rows.front().values[0], "1");
  EXPECT_EQ(rows.back().values[0], "200");
  EXPECT_EQ(text(paths::cheapest_value), rows.front().values[4]);
  EXPECT_EQ(rows.front().tag, "very_good");  // -50 %
}

TEST_F(MarketViewTest, MissingSalesOrLotsShowTheirTexts) {
  svc.set_lots("gdj6", core::Json::parse(R"([{"buyoutPrice": 100}, {"buyoutPrice": 200}])"));
  svc.set_sales("gdj6", core::Json::array());
  KovraAuctionRadar& w = open_market_window({{"gdj6", ELBRUS}});
  EXPECT_EQ(text(paths::median_value), "—");
  EXPECT_EQ(text(paths::deviation_value), "—");
  EXPECT_EQ(colour(paths::deviation_value), "white");
  EXPECT_EQ(text(paths::signal_label), "Недостаточно истории продаж для расчёта медианы.");
  EXPECT_EQ(colour(paths::signal_label), "#e6a23c");
  // Without a median no row has a deviation, so each lot shows a dash in the last column.
  EXPECT_EQ(column(5), (std::vector<std::string>{"—", "—"}));

  // The second half reuses the same window, so it also checks that the two old rows and the old
  // cheapest price disappear.
  svc.set_lots("gdj6", core::Json::array());
  svc.set_sales("gdj6", core::Json::parse(R"([{"price": 100}, {"price": 300}])"));
  gui.call({std::string(paths::refresh_button), "invoke"});
  ASSERT_TRUE(wait_until_idle(w));
  EXPECT_EQ(text(paths::cheapest_value), "—");
  // With an even number of sales the median is the mean of the middle two: (100 + 300) / 2 = 200.
  EXPECT_EQ(text(paths::median_value), "200 ₽");
  EXPECT_EQ(text(paths::signal_label), "История: 2 продаж. Активных лотов с ценой выкупа нет.");
  EXPECT_TRUE(table().empty());
}

}  // namespace
}  // namespace kr::test
