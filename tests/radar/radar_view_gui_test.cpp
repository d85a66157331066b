// The radar on the real window against the fake service over HTTPS: a cycle with a deal, a failing item,
// the alert window and its own closing, and a window closed in the middle of a check.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

#include "app/window_fixture.hpp"
#include "radar/alert_text.hpp"
#include "radar/alert_window.hpp"
#include "support/fake/fake_service.hpp"
#include "support/fake/radar_markets.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

using core::Json;
namespace paths = ui::paths;

// Drives the real window against the fake service. Each test scripts a market per item, opens the
// window through open_with, presses buttons by their Tk path and pumps the event loop until the
// result shows. Widgets are read back through cget, so the assertions see what a user would see.
class RadarView : public WindowTest {
 protected:
  // Watches `items` ({id, name, limit or null}) and opens the window over the fake service.
  KovraAuctionRadar& open_with(const Json& items, int alert_close_ms = 60000) {
    write_data("watchlist.json", items.dump());
    KovraAuctionRadar& w = open_window(svc.base_url(), svc.ca_pem());
    // Set after the window exists and before any alert can open. The default of 60000 ms is far
    // above the 15000 ms that wait_for_completion may take, so an alert stays open unless a test
    // asks for a shorter time.
    w.radar.alert_close_ms = alert_close_ms;
    // Before the first request (250 ms after start): the slot times of every request of the one client.
    // Shared with the client, whose last requests may outlive the test.
    w.clients.auction->api.set_request_observer([starts = starts_](double start) {
      // request_starts takes the same lock, so the vector is never copied while a start is being
      // appended.
      std::lock_guard lock(starts->lock);
      starts->times.push_back(start);
    });
    return w;
  }
  bool wait_for_completion(KovraAuctionRadar& w) {
    // Both conditions are needed. The status text of an earlier cycle begins with the same word,
    // so in a second cycle the text alone could match at once, and the busy flag alone is also
    // false before any check has begun. The result is false when 15 seconds pass without both.
    return pump_until([&] { return !w.radar.radar_busy && text(paths::radar_status).starts_with("Готово"); },
                      15000);
  }
  // The open alert windows, oldest first.
  std::vector<std::string> alerts() {
    std::vector<std::string> out;
    for (const tk::Obj& child : gui.call({"winfo", "children", "."}).elements()) {
      const std::string path = child.str();
      // The main window's own widgets are children of "." too, so alerts are told apart by the
      // prefix of their path.
      if (path.starts_with(".radar_alert")) out.push_back(path);
    }
    return out;
  }
  void press(const std::string& button) { gui.call({button, "invoke"}); }
  std::string text(std::string_view widget) { return cget(std::string(widget), "-text"); }
  std::string colour(std::string_view widget) { return cget(std::string(widget), "-fg"); }
  int number(std::initializer_list<tk::Obj> words) { return static_cast<int>(gui.call(words).as_int()); }

  std::vector<double> request_starts() {
    std::lock_guard lock(starts_->lock);
    return starts_->times;
  }

  FakeService svc;

 private:
  struct Starts {
    std::mutex lock;
    std::vector<double> times;
  };
  std::shared_ptr<Starts> starts_ = std::make_shared<Starts>();
};

const Json THREE = Json::parse(R"([
  {"id": "d1", "name": "Дробовик «Сайга»"},
  {"id": "n1", "name": "Аптечка"},
  {"id": "s1", "name": "Бинт", "max_buy_price": 500}])");

TEST_F(RadarView, ACycleWithOneDealShowsItsRowItsAlertAndTheSummary) {
  script_radar_market(svc, "d1", RadarMarket::discount);
  script_radar_market(svc, "n1", RadarMarket::none);
  script_radar_market(svc, "s1", RadarMarket::no_sales);  // 600 is above the limit of 500
  KovraAuctionRadar& w = open_with(THREE);
  press(std::string(paths::radar_button));
  EXPECT_EQ(text(paths::radar_button), "ОСТАНОВИТЬ РАДАР");
  EXPECT_EQ(text(paths::radar_status), "Проверяю 3 предмет(ов)...");
  EXPECT_EQ(text(paths::ui_radar_state), "● Авто-радар: включён");
  ASSERT_TRUE(wait_for_completion(w));

  EXPECT_EQ(text(paths::radar_status), "Готово: 3 проверено • след. через 60 сек.");
  EXPECT_EQ(colour(paths::radar_status), "#32d9e6");
  EXPECT_TRUE(w.radar.radar_after_id.has_value());
  EXPECT_EQ(rows(std::string(paths::deals_listbox)),
            std::vector<std::string>{
                "Дробовик «Сайга» | 800 ₽ | -20.0% | разница 200 ₽/шт."});
  EXPECT_EQ(text(paths::deals_hint), "Найдено: 1 • двойной клик — открыть предмет");
  EXPECT_EQ(rows(std::string(paths::watchlist_listbox)),
            (std::vector<std::string>{"Дробовик «Сайга»   🔥 [-20.0%]", "Аптечка   [-1.0%]",
                                      "Бинт  [лимит ≤ 500 ₽]"}));

  const auto open = alerts();
  ASSERT_EQ(open.size(), 1u);
  const std::string& top = open[0];
  EXPECT_EQ(gui.call({"wm", "title", top}).str(), "Kovra Auction Radar");
  ASSERT_TRUE(pump_until([&] { return gui.call({"winfo", "ismapped", top}).str() == "1"; }));
  // It reads back once the window is mapped and the window system has been told.
  const auto topmost = [&] { return gui.call({"wm", "attributes", top, "-topmost"}).str(); };
  EXPECT_TRUE(pump_until([&] { return topmost() == "1"; }, 5000)) << topmost();
  EXPECT_EQ(gui.call({"wm", "resizable", top}).str(), "0 0");
  EXPECT_EQ(cget(top, "-background"), "#13251c");
  EXPECT_EQ(text(top + radar::ALERT_HEADING_SUFFIX), "🔥 НАЙДЕНА СДЕЛКА");
  EXPECT_EQ(text(top + radar::ALERT_NAME_SUFFIX), "Дробовик «Сайга»");
  EXPECT_EQ(cget(top + radar::ALERT_NAME_SUFFIX, "-wraplength"), "480");
  EXPECT_EQ(
      text(top + radar::ALERT_DETAILS_SUFFIX),
      "Выкуп за 1 шт.: 800 ₽\nМедиана: 1 000 ₽\nРазница: 200 ₽/шт.\nСигнал: ниже медианы на 20.0%");
  EXPECT_EQ(text(top + radar::ALERT_OPEN_SUFFIX), "ОТКРЫТЬ ПРЕДМЕТ");
  // The lower right corner of the screen.
  const radar::AlertPlace at =
      radar::alert_place(number({"winfo", "screenwidth", top}), number({"winfo", "screenheight", top}),
                         number({"winfo", "reqwidth", top}), number({"winfo", "reqheight", top}));
  const std::string geometry = gui.call({"wm", "geometry", top}).str();
  EXPECT_TRUE(geometry.ends_with("+" + std::to_string(at.x) + "+" + std::to_string(at.y))) << geometry;
  EXPECT_GT(at.x, 0);

  // The same deal in the next cycle stays listed and raises no second alert.
  w.check_radar_now();
  ASSERT_TRUE(wait_for_completion(w));
  EXPECT_EQ(alerts().size(), 1u);
  EXPECT_EQ(rows(std::string(paths::deals_listbox)).size(), 1u);

  // The alert's button opens the item and closes the alert.
  press(top + radar::ALERT_OPEN_SUFFIX);
  EXPECT_EQ(w.market.current_item_id, "d1");
  EXPECT_EQ(text(paths::item_name_label), "Дробовик «Сайга»");
  EXPECT_TRUE(alerts().empty());

  // Every request, the market view's and the radar's, kept the one client's spacing.
  const std::vector<double> starts = request_starts();
  ASSERT_GE(starts.size(), 12u);
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 0.1799) << i;
  press(std::string(paths::radar_button));
  EXPECT_FALSE(w.radar.radar_after_id.has_value());
}

TEST_F(RadarView, AFailingItemIsMarkedAndTheSummaryWarns) {
  script_radar_market(svc, "n1", RadarMarket::none);
  script_radar_market(svc, "f1", RadarMarket::failing);
  script_radar_market(svc, "l1", RadarMarket::limit);
  KovraAuctionRadar& w = open_with(Json::parse(R"([
    {"id": "n1", "name": "Аптечка"},
    {"id": "f1", "name": "Сломанный"},
    {"id": "l1", "name": "Патроны", "max_buy_price": 950}])"));
  press(std::string(paths::check_now_button));
  EXPECT_EQ(text(paths::radar_status), "Разовая проверка...");
  EXPECT_EQ(colour(paths::radar_status), "#e6c75c");
  ASSERT_TRUE(wait_for_completion(w));
  EXPECT_EQ(text(paths::radar_status), "Готово: 2 проверено, ошибок: 1 • разовая проверка.");
  EXPECT_EQ(colour(paths::radar_status), "#e6c75c");
  EXPECT_FALSE(w.radar.radar_after_id.has_value());
  EXPECT_EQ(rows(std::string(paths::watchlist_listbox))[1], "Сломанный   [ОШИБКА]");
  EXPECT_EQ(w.radar.radar_results.at("f1").error, "RuntimeError: Proxy HTTP 502");
  EXPECT_EQ(
      rows(std::string(paths::deals_listbox)),
      std::vector<std::string>{
          "Патроны | 950 ₽ | -5.0% | разница 50 ₽/шт. | 3 шт. → 150 ₽ | лимит ≤ 950 ₽"});
  const auto open = alerts();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(
      text(open[0] + radar::ALERT_DETAILS_SUFFIX),
      "Выкуп за 1 шт.: 950 ₽\nКоличество: 3 шт.\nВыкуп всего лота: 2 850 ₽\nМедиана: 1 000 ₽\n"
      "Разница: 50 ₽/шт.\nРазница на весь лот: 150 ₽\nСигнал: ниже личного лимита 950 ₽");
}

TEST_F(RadarView, AnAlertClosesItselfAndItsTimerOutlivesAnEarlyClose) {
  script_radar_market(svc, "d1", RadarMarket::discount);
  constexpr std::chrono::milliseconds CLOSE_AFTER{400};
  KovraAuctionRadar& w =
      open_with(Json::parse(R"([{"id": "d1", "name": "Дробовик"}])"), static_cast<int>(CLOSE_AFTER.count()));
  const radar::RadarAlert alert{"d1", "Дробовик", 800, 1000, -20.0, 1, 800, std::nullopt, true, false};
  const auto shown = std::chrono::steady_clock::now();
  w.show_radar_alert(alert);
  w.show_radar_alert(alert);
  ASSERT_TRUE(pump_until([&] { return alerts().size() == 2; }, 3000));
  auto open = alerts();
  gui.call({"destroy", open[0]});  // the user's own close button
  EXPECT_EQ(alerts(), std::vector<std::string>{open[1]});
  ASSERT_TRUE(pump_until([&] { return alerts().empty(); }, 3000));
  // A lower bound, which a slow machine only makes longer.
  EXPECT_GE(std::chrono::steady_clock::now() - shown, CLOSE_AFTER) << "not before its time";
  EXPECT_TRUE(pump_until([&] { return w.radar_alerts.empty(); })) << "closed alerts are dropped";
  w.show_radar_alert(alert);
  EXPECT_EQ(w.radar_alerts.size(), 1u);
}

// Many new deals of one check: every alert opens, in order, one per turn of the event loop, each placed
// in the corner by its own size, the newest on top, and each closes by its own timer.
TEST_F(RadarView, ManyAlertsOfOneCheckOpenOnePerTurnInOrder) {
  EXPECT_EQ(radar::RadarState().alert_close_ms, radar::ALERT_CLOSE_MS);  // 15 s, unless a test shortens it
  std::vector<std::string> names;
  Json watched = Json::array();
  for (int i = 0; i < 6; ++i) {
    const std::string id = "d" + std::to_string(i);
    // Names of different lengths make windows of different sizes.
    names.push_back("Дробовик " + std::string(static_cast<std::size_t>(i) * 7, 'X') + id);
    watched.push_back(Json::object({{"id", id}, {"name", names.back()}}));
    script_radar_market(svc, id, RadarMarket::discount);
  }
  KovraAuctionRadar& w = open_with(watched, 300);
  const std::size_t before = alerts().size();
  press(std::string(paths::check_now_button));
  // Stops right after the event that ended the check: its outcome opens the alerts.
  ASSERT_TRUE(pump_until([&] { return !w.radar.radar_busy; }, 15000));
  EXPECT_EQ(alerts().size(), before + 1) << "the first at once, the others on the next turns";
  // The one-shot timers of one turn: each turn opens the next alert and nothing more.
  std::size_t turns = 0;
  while (alerts().size() < before + 6 && turns < 1000) {
    const std::size_t open = alerts().size();
    gui.do_one_event(true);
    ASSERT_LE(alerts().size(), open + 1) << "two alerts in one turn";
    ++turns;
  }
  std::vector<std::string> open = alerts();
  ASSERT_EQ(open.size(), before + 6);
  open.erase(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(before));
  for (std::size_t i = 0; i < open.size(); ++i) {
    const std::string& top = open[i];
    EXPECT_EQ(top, ".radar_alert" + std::to_string(w.radar.alerts_opened - 5 + i)) << "in order";
    EXPECT_EQ(text(top + radar::ALERT_NAME_SUFFIX), names[i]);
    const radar::AlertPlace at =
        radar::alert_place(number({"winfo", "screenwidth", top}), number({"winfo", "screenheight", top}),
                           number({"winfo", "reqwidth", top}), number({"winfo", "reqheight", top}));
    const std::string geometry = gui.call({"wm", "geometry", top}).str();
    EXPECT_TRUE(geometry.ends_with("+" + std::to_string(at.x) + "+" + std::to_string(at.y))) << geometry;
  }
  ASSERT_TRUE(pump_until([&] {
    for (const std::string& top : open)
      if (gui.call({"winfo", "ismapped", top}).str() != "1") return false;
    return true;
  }));
  // Stacking order, lowest first: the newest on top.
  std::vector<std::string> stacked;
  for (const tk::Obj& top : gui.call({"wm", "stackorder", "."}).elements())
    if (top.str().starts_with(".radar_alert")) stacked.push_back(top.str());
  EXPECT_EQ(stacked, open);
  ASSERT_TRUE(pump_until([&] { return alerts().empty(); }, 5000));
}

TEST_F(RadarView, ClosingTheWindowInTheMiddleOfACheckDropsItsOutcome) {
  script_radar_market(svc, "n1", RadarMarket::none);
  const int gate = svc.new_gate();
  svc.push_fault("/RU/auction/n1/history", Fault::held(gate));
  open_with(Json::parse(R"([{"id": "x0", "name": "Первый"}, {"id": "n1", "name": "Аптечка"}])"));
  press(std::string(paths::radar_button));
  ASSERT_TRUE(svc.wait_for_held(gate, 1, std::chrono::milliseconds(5000)));
  close_window();
  destroy_root_children();
  svc.open_gate(gate);  // the check ends only after the window has gone
  ASSERT_TRUE(pump_until([&] { return svc.held_at(gate) == 0; }, 5000));
  pump_for(500);  // its outcome arrives and is dropped
  EXPECT_TRUE(take_background_errors().empty());
}

}  // namespace
}  // namespace kr::test
