// The scan coordinator, completion and automatic scans, driven through the engine's seams against the
// fake proxy: candidates and refusals, deals and filters, error indices in completion order, stop, a newer
// scan silencing an older one, the fact files and snapshot, seen deals queued once, and the auto re-arm.
#include "scan/engine/global_scan.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/json.hpp"
#include "core/user_file.hpp"
#include "scan/scan_fixture.hpp"
#include "scan/scan_seams.hpp"
#include "support/temp_folder.hpp"

namespace kr::scan::engine {
namespace {

core::Json read_json(const std::filesystem::path& file) {
  return core::parse_json(core::read_file_bytes(file, core::DATA_FILE_BOUND));
}

using namespace testing;
using test::Fault;

class GlobalScanTest : public ::testing::Test, protected ScanFixture {
 protected:
  testing_files::TempFolder dir;
  std::shared_ptr<ManualGui> gui = std::make_shared<ManualGui>();
  core::RecordingDialogs dialogs;
  std::shared_ptr<catalogue::CatalogueState> cat = std::make_shared<catalogue::CatalogueState>();
  auction::AuctionFacts facts{{dir.path() / "tradeability_cache.json", dir.path() / "market_items.json",
                               dir.path() / "auction_errors.json"}};
  std::mutex queued_lock;
  std::vector<std::string> queued;  // ids of the deals handed to Telegram
  bool queue_fails = false;
  std::unique_ptr<GlobalScan> engine;
  std::unique_ptr<FakeWindow> window;

  // `deal_items` ordinary items with one deal each (30 recent sales at 1000, lots 800 and 1100).
  void make(std::vector<catalogue::ItemRecord> extra = {}, int deal_items = 8) {
    std::vector<catalogue::ItemRecord> records = extra;  // the extra records come first
    for (int i = 0; i < deal_items; ++i) {
      const std::string id = "d" + std::to_string(i);
      records.push_back({id, "Предмет " + id, "weapon"});
      svc.set_sales(id, sales(30, 1000));
      svc.set_lots(id, Json::array({lot(800), lot(1100)}));
    }
    cat->publish(catalogue::Catalogue(std::move(records)));
    GlobalScanSetup s;
    s.gui = gui;
    s.dialogs = &dialogs;
    s.catalogue = cat;
    s.evaluation = context();
    s.evaluation.set_tradeability = {};  // filled from the facts
    s.facts = &facts;
    s.snapshots_file = dir.path() / "market_snapshots.jsonl";
    s.errors_file = dir.path() / "auction_errors.json";
    s.queue_deal = [this](const GlobalDeal& d) {
      std::lock_guard l(queued_lock);
      if (queue_fails) throw std::runtime_error("очередь сломана");
      queued.push_back(d.id);
    };
    s.wall_clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1714564800)); };
    engine = std::make_unique<GlobalScan>(std::move(s));
    window = std::make_unique<FakeWindow>(engine->state);
    engine->attach_window(window.get());
  }
  bool running() const { return engine->state.global_scan_running; }
  // Every answer for the items d<from> .. d<to - 1> waits at `gate` until the test opens it.
  void hold_items(int from, int to, int gate) {
    for (int i = from; i < to; ++i)
      for (const char* list : {"history", "lots"})
        svc.set_standing_fault("/RU/auction/d" + std::to_string(i) + "/" + list, Fault::held(gate));
  }
  void finish() {
    ASSERT_TRUE(gui->pump_until([this] { return !running(); }));
  }
  std::vector<std::string> snapshot_lines() {
    std::ifstream in(dir.path() / "market_snapshots.jsonl");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

TEST_F(GlobalScanTest, ARunToTheEnd) {
  make({{"art", "Вспышка", "artefact"}, {"  ", "Без id", "weapon"}});
  engine->start_global_scan();
  ASSERT_TRUE(running());
  EXPECT_EQ(
      window->statuses.at(0).first,
      "Сканирование начато: 8 предметов (исключено фильтрами: 1). Порог: −20%. Минимальная разница: 0 ₽.");
  EXPECT_EQ(window->statuses.at(0).second, COLOUR_STARTED);
  engine->start_global_scan();
  EXPECT_EQ(window->last_status(), TEXT_ALREADY_RUNNING);
  finish();
  EXPECT_EQ(engine->state.global_scan_results.size(), 8u);
  EXPECT_EQ(
      window->last_status().rfind(
          "Сканирование завершено. Проверено: 8/8. Найдено: 8. Торгуемых подтверждено: 8. Недоступных API: 0. Неопределённых: 0. Ошибок: 0. Лог: ",
          0),
      0u);
  EXPECT_EQ(window->statuses.back().second, COLOUR_STARTED);
  EXPECT_EQ(window->progress.back().current, 8u);
  // one progress step per outcome between the start and the end
  EXPECT_EQ(window->progress.size(), 1u + 8u + 1u);
  ASSERT_EQ(snapshot_lines().size(), 1u);
  const Json snap = core::parse_json(snapshot_lines()[0]);
  EXPECT_EQ(snap["checked"], 8);
  EXPECT_EQ(snap["deals"], 8);
  EXPECT_EQ(snap["top"].size(), 8u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "tradeability_cache.json"));
  EXPECT_EQ(read_json(dir.path() / "market_items.json").at("count"), 8);
  EXPECT_EQ(read_json(dir.path() / "auction_errors.json").at("count"), 0);
  EXPECT_TRUE(queued.empty());  // automatic scanning off: nothing for Telegram
}

TEST_F(GlobalScanTest, RefusedStarts) {
  engine = nullptr;
  {
    GlobalScanSetup s;
    s.gui = gui;
    s.dialogs = &dialogs;
    s.catalogue = cat;  // not published yet
    GlobalScan e(std::move(s));
    FakeWindow w(e.state);
    e.attach_window(&w);
    e.start_global_scan();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].message, DIALOG_DATABASE_NOT_READY);
    EXPECT_TRUE(w.statuses.empty());
    EXPECT_FALSE(e.state.global_scan_running);
  }
  dialogs.clear();
  make({}, 2);
  const auto generation = engine->state.shared->global_scan_generation.load();
  engine->global_filter_clear_all();
  engine->start_global_scan();
  EXPECT_FALSE(running());
  EXPECT_EQ(window->last_status(), TEXT_NO_CATEGORY);
  EXPECT_EQ(window->statuses.back().second, COLOUR_REFUSED);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].message, DIALOG_NO_CATEGORY);
  EXPECT_EQ(engine->state.shared->global_scan_generation.load(), generation + 1);
  EXPECT_EQ(window->table_clears, 1);

  engine->filter_switches().set("bullet", true);  // a group without items: no message box
  engine->start_global_scan();
  EXPECT_FALSE(running());
  EXPECT_EQ(window->last_status(), TEXT_NO_CATEGORY);
  EXPECT_EQ(dialogs.shown().size(), 1u);

  engine->stop_global_scan();
  EXPECT_EQ(window->last_status(), TEXT_NOT_RUNNING);
}

TEST_F(GlobalScanTest, SettingsFallBackAndFieldsAreReset) {
  make({}, 1);
  window->settings = {"abc", "много", "x", false};
  engine->start_global_scan();
  EXPECT_EQ(window->settings.min_profit, "100000");
  EXPECT_EQ(window->settings.min_daily, "0");
  EXPECT_NE(window->statuses.at(0).first.find(
                "Порог: −20%. Минимальная разница: 100 000 ₽."),
            std::string::npos);
  finish();
  EXPECT_TRUE(engine->state.global_scan_results.empty());  // a profit of 200 is below 100 000
}

TEST_F(GlobalScanTest, DailySalesAndReliabilityFilters) {
  Json old_sales = sales(30, 1000, nullptr, 8 * 86400.0);  // sales per day 0.0, confidence low
  Json undated = sales(30, 1000);
  for (auto& s : undated) s.erase("time");
  svc.set_sales("old", old_sales);
  svc.set_lots("old", Json::array({lot(800), lot(1100)}));
  svc.set_sales("nodate", undated);
  svc.set_lots("nodate", Json::array({lot(800), lot(1100)}));
  make({{"old", "Старый", "weapon"}, {"nodate", "Без дат", "weapon"}}, 1);
  struct Row {
    const char* name;
    const char* min_daily;
    bool reliable;
    std::vector<std::string> ids;
  } rows[] = {
      {"no filter keeps deals without an estimate", "0", false, {"d0", "nodate", "old"}},
      {"a minimum drops deals without an estimate", "0,01", false, {"d0"}},
      {"an equal value passes", "4.29", false, {"d0"}},
      {"just above drops it", "4.3", false, {}},
      {"reliable only drops the low ones", "0", true, {"d0", "nodate"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    window->settings = {"20", "0", r.min_daily, r.reliable};
    engine->start_global_scan();
    finish();
    std::vector<std::string> ids;
    for (const auto& d : engine->state.global_scan_results) ids.push_back(d.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, r.ids);
  }
}

TEST_F(GlobalScanTest, ErrorsAreLoggedWithTheirPlaceInCompletionOrder) {
  // The first candidate's failure is held until the other five are consumed, so it completes last of all.
  svc.set_sales("a_slow", sales(30, 1000));
  const int gate = svc.new_gate();
  Fault slow = Fault::status(500, "Нет ответа");
  slow.gate = gate;
  svc.push_fault("/RU/auction/a_slow/history", slow);
  make({{"a_slow", "Аа медленный", "weapon"}}, 5);
  engine->start_global_scan();
  ASSERT_TRUE(
      gui->pump_until([this] { return !window->progress.empty() && window->progress.back().current == 5; }));
  EXPECT_EQ(svc.held_at(gate), 1u);
  svc.open_gate(gate);
  finish();
  const Json log = read_json(dir.path() / "auction_errors.json");
  ASSERT_EQ(log["count"], 1);
  EXPECT_EQ(log["errors"][0]["item_id"], "a_slow");
  EXPECT_EQ(log["errors"][0]["stage"], "history");
  EXPECT_EQ(log["errors"][0]["index"], 6);  // the sixth outcome consumed, though the first candidate
  EXPECT_NE(window->last_status().find("Ошибок: 1. Лог: "), std::string::npos);
  EXPECT_NE(window->last_status().find("auction_errors.json (1)."), std::string::npos);
  EXPECT_EQ(window->statuses.back().second, COLOUR_WARNING);
  EXPECT_EQ(snapshot_lines().size(), 1u);  // errors do not stop a snapshot
}

TEST_F(GlobalScanTest, StopCountsNothingMoreAndSavesTheFactsButNoSnapshot) {
  const int gate = svc.new_gate();
  hold_items(1, 40, gate);  // only d0 is answered before the stop
  make({}, 40);
  engine->start_global_scan();
  ASSERT_TRUE(gui->pump_until([this] { return window->progress.size() >= 2; }));  // one outcome consumed
  engine->stop_global_scan();
  const std::size_t requests_at_stop = svc.request_count();
  EXPECT_EQ(window->last_status(), TEXT_STOPPING);
  svc.open_gate(gate);
  finish();
  const std::size_t processed = window->progress.back().current;
  EXPECT_LT(processed, 40u);
  // Only the six items in flight go on (two requests each at most); the queued ones never start.
  EXPECT_LE(svc.request_count() - requests_at_stop, 2u * 6u);
  EXPECT_EQ(window->last_status().rfind("Сканирование остановлено.", 0), 0u);
  EXPECT_EQ(window->statuses.back().second, COLOUR_WARNING);
  EXPECT_TRUE(snapshot_lines().empty());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "auction_errors.json"));
  EXPECT_TRUE(gui->timers.empty());
}

TEST_F(GlobalScanTest, ANewerScanSilencesTheOlderOne) {
  const int gate = svc.new_gate();
  hold_items(1, 30, gate);  // the older scan's answers after d0 wait until the newer scan runs
  make({}, 30);
  engine->start_global_scan();
  ASSERT_TRUE(gui->pump_until([this] { return window->progress.size() >= 2; }));
  engine->scanner_window_closed();  // stop, not running, at once
  EXPECT_FALSE(running());
  FakeWindow second(engine->state);
  engine->attach_window(&second);
  svc.clear_faults();  // the newer scan's requests are answered at once
  engine->start_global_scan();
  svc.open_gate(gate);  // the older scan's held answers come in while the newer one runs
  finish();
  engine.reset();  // waits for the old coordinator too
  // Only the newer scan reached the new window: its own start, progress and completion.
  EXPECT_EQ(second.progress.size(), 1u + 30u + 1u);
  EXPECT_EQ(second.progress.back().current, 30u);
  EXPECT_EQ(snapshot_lines().size(), 1u);
  EXPECT_EQ(core::parse_json(snapshot_lines()[0])["checked"], 30);
}

TEST_F(GlobalScanTest, AutomaticScansQueueEachDealOnceAndReArmFromTheEnd) {
  make({}, 4);
  window->auto_on = true;
  window->minutes = "5";
  engine->toggle_global_auto_scan();  // starts at once
  ASSERT_TRUE(running());
  finish();
  EXPECT_EQ(queued.size(), 4u);
  ASSERT_EQ(gui->timers.size(), 1u);
  EXPECT_EQ(gui->timers.begin()->second.first, 5 * 60 * 1000);
  ASSERT_TRUE(gui->fire_timer());  // the next automatic scan
  ASSERT_TRUE(running());
  finish();
  EXPECT_EQ(queued.size(), 4u);  // the same lots again: nothing new for Telegram
  EXPECT_EQ(gui->timers.size(), 1u);

  // a scan with automatic scanning off leaves exactly its own deals as the seen ones
  window->auto_on = false;
  engine->toggle_global_auto_scan();
  EXPECT_EQ(window->last_status(), TEXT_AUTO_OFF);
  EXPECT_TRUE(gui->timers.empty());
  svc.set_lots("d0", Json::array({lot(700), lot(1100)}));
  engine->start_global_scan();
  finish();
  EXPECT_EQ(engine->state.shared->global_seen_deals.size(), 4u);
  EXPECT_TRUE(gui->timers.empty());
  window->auto_on = true;
  engine->toggle_global_auto_scan();
  finish();
  EXPECT_EQ(queued.size(), 4u);  // d0 at 700 was seen by the manual scan

  // no category: the button clears again
  engine->global_filter_clear_all();
  window->auto_on = true;
  engine->toggle_global_auto_scan();
  EXPECT_FALSE(window->auto_on);
  EXPECT_EQ(window->last_status(), TEXT_AUTO_NEEDS_CATEGORY);
  EXPECT_TRUE(gui->timers.empty());
}

TEST_F(GlobalScanTest, TheTimerDuringARunningScanReArmsAndAStopArmsNothing) {
  const int gate = svc.new_gate();
  hold_items(0, 20, gate);  // no outcome before the stop
  make({}, 20);
  engine->start_global_scan();
  window->auto_on = true;
  window->minutes = "x";
  engine->toggle_global_auto_scan();  // a scan runs: only the timer
  EXPECT_EQ(window->minutes, "10");
  ASSERT_EQ(gui->timers.size(), 1u);
  ASSERT_TRUE(gui->fire_timer());
  EXPECT_EQ(gui->timers.size(), 1u);  // re-armed for a whole interval, no second scan
  engine->stop_global_scan();
  svc.open_gate(gate);
  finish();
  EXPECT_EQ(gui->timers.size(), 1u);  // the stop re-armed nothing; the pending timer stays
}

TEST_F(GlobalScanTest, AFailingCoordinatorReturnsTheScanToIdleAndSaysSo) {
  make({}, 12);
  queue_fails = true;
  window->auto_on = true;
  engine->toggle_global_auto_scan();
  finish();
  EXPECT_EQ(window->last_status(), scan_failed_text("очередь сломана"));
  EXPECT_EQ(window->statuses.back().second, COLOUR_REFUSED);
  EXPECT_FALSE(engine->state.shared->global_scan_stop.load());
  EXPECT_TRUE(snapshot_lines().empty());
  queue_fails = false;
  engine->start_global_scan();  // a new scan may start
  finish();
  EXPECT_EQ(engine->state.global_scan_results.size(), 12u);
}

TEST_F(GlobalScanTest, AClosedWindowGetsNoSummaryButAFinishedScanStillLeavesItsLine) {
  make({}, 3);
  engine->start_global_scan();
  window->exists = false;
  finish();
  EXPECT_EQ(window->statuses.size(), 1u);  // only the start line
  EXPECT_EQ(snapshot_lines().size(), 1u);
  EXPECT_TRUE(engine->state.shared->global_seen_deals.empty());
}

}  // namespace
}  // namespace kr::scan::engine
