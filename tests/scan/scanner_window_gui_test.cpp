// The scanner window on real Tk against the fake service over HTTPS: one window at a time, its default
// settings, a whole scan of a small catalogue with grouped rows, the progress display, the artefact view
// filters and opening a row in the main window, a close during a scan, and a table kept row by row that
// shows what rendering it anew shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <set>

#include "app/window_fixture.hpp"
#include "domain/constants.hpp"
#include "scan/engine/global_scan.hpp"
#include "scan/window/scanner_window.hpp"
#include "support/fake/fake_service.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

namespace sp = scan::window::paths;
using core::Json;

double now_seconds() {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// Makes `n` sales of one unit at one price, an hour apart, with the newest an hour old: 30 sales
// cover the last 30 hours. As they all cost the same, their median is `price`.
Json sales(int n, double price) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i)
    list.push_back({{"price", price}, {"amount", 1}, {"time", now_seconds() - 3600.0 * (i + 1)}});
  return list;
}

// With the default amount of 1 the buyout is also the price of one unit.
Json lot(double buyout, double amount = 1) {
  return {{"buyoutPrice", buyout}, {"amount", amount}, {"currentPrice", 1}, {"startPrice", 1}};
}

// Deals over a few items, prices and deviations: lots fold into rows and sort keys tie often.
scan::engine::GlobalDeal random_deal(std::mt19937& random) {
  // Gives 0 to n - 1. The standard fixes the sequence of `std::mt19937`, and a plain modulo keeps
  // the picks the same with every library, which `uniform_int_distribution` would not promise.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  static const double prices[] = {100000, 100000.01, 250000, 999999.5};
  // -30 and -30.04 differ as numbers but both read -30.0 with one decimal. The deviation is drawn
  // apart from the price, so one item at one price can arrive with different deviations.
  static const double deviations[] = {-50, -30, -30.04, -65.25};
  static const char* const confidence[] = {"Высокая", "Средняя", "Низкая", ""};
  scan::engine::GlobalDeal d;
  d.id = "item" + std::to_string(pick(12));
  d.name = "Предмет " + d.id;
  d.cheapest = prices[pick(4)];
  d.median = 1000000;
  d.deviation = deviations[pick(4)];
  d.amount = 1 + pick(4);
  // Both totals follow from the unit price and the amount: 4 units at 250000 make a total of
  // 1000000 and a difference of (1000000 - 250000) * 4 = 3000000.
  d.total_buyout = d.cheapest * static_cast<double>(d.amount);
  d.difference_total = (d.median - d.cheapest) * static_cast<double>(d.amount);
  d.history_count = 10 * pick(3);
  d.stats.confidence = confidence[pick(4)];
  // Unset for about half of the deals, otherwise 0, 0.14 or 0.28. A draw made only on some
  // branches shifts all later ones, so adding or moving a `pick` changes every deal that follows.
  if (pick(2)) d.stats.sales_per_day = 0.14 * pick(3);
  if (pick(3) == 0) {
    d.is_artifact = true;
    d.qlt = pick(6);
    d.ptn = pick(2);
    // `qlt` is 0 to 5 here, so the name table needs at least six entries.
    d.quality = std::string(domain::ARTIFACT_QUALITY_NAMES[static_cast<std::size_t>(*d.qlt)]);
  }
  return d;
}

class ScannerWindowTest : public WindowTest {
 protected:
  // Prepares a catalogue in which a scan with the default settings finds two deals. All three
  // items sell at 1000000: scan_a has a lot at 500000 (50% below), scan_b one at 600000 (40%
  // below), and scan_c only one at the usual price, which misses the 20% threshold. Changing these
  // prices changes the counts, the row order and the sums that the tests expect.
  void SetUp() override {
    WindowTest::SetUp();
    write_file(app_dir_ / "items_cache.json", R"([
      {"id": "scan_a", "name": "Армейская аптечка", "category": "device"},
      {"id": "scan_b", "name": "Бинт", "category": "device"},
      {"id": "scan_c", "name": "Аптечка научная", "category": "device"}])");
    svc.set_sales("scan_a", sales(30, 1000000));
    svc.set_lots("scan_a", Json::array({lot(500000), lot(1100000)}));
    svc.set_sales("scan_b", sales(30, 1000000));
    svc.set_lots("scan_b", Json::array({lot(600000), lot(1200000)}));
    svc.set_sales("scan_c", sales(30, 1000000));
    svc.set_lots("scan_c", Json::array({lot(1000000)}));
  }

  // Waits until the catalogue is ready, so that a scan or a filter count has its three items. A
  // function that returns a value cannot use the ASSERT macros, so a timeout is recorded as a
  // failure and the test carries on.
  KovraAuctionRadar& open_main() {
    KovraAuctionRadar& w = open_window(svc.base_url(), svc.ca_pem());
    EXPECT_TRUE(pump_until([&] { return w.catalogue.catalogue_state->database_ready(); }));
    return w;
  }

  // Opens the scanner as a user does, by pressing the button in the main window. The reference is
  // to the window that `w` holds, so after a close it must be fetched again through this method.
  scan::window::ScannerWindow& open_scanner(KovraAuctionRadar& w) {
    gui.call({std::string(ui::paths::global_scan_button), "invoke"});
    EXPECT_TRUE(w.global_scanner);
    return *w.global_scanner;
  }

  std::string text(const char* path) { return gui.call({path, "cget", "-text"}).str(); }
  std::string get(const char* path) { return gui.call({path, "get"}).str(); }
  std::vector<std::vector<std::string>> rows() {
    std::vector<std::vector<std::string>> out;
    for (const tk::Obj& id : gui.call({sp::tree, "children", ""}).elements()) {
      std::vector<std::string> cells;
      for (const tk::Obj& v : gui.call({sp::tree, "item", id, "-values"}).elements())
        cells.push_back(v.str());
      out.push_back(std::move(cells));
    }
    return out;
  }
  bool scan_done(KovraAuctionRadar& w) { return !w.global_scan_engine().state.global_scan_running; }

  FakeService svc;
};

TEST_F(ScannerWindowTest, OpensOnceWithItsDefaultsAndRaisesTheOpenWindow) {
  KovraAuctionRadar& w = open_main();
  scan::window::ScannerWindow& first = open_scanner(w);
  EXPECT_EQ(gui.call({"wm", "title", sp::top}).str(), scan::window::SCANNER_TITLE);
  EXPECT_EQ(gui.call({"wm", "minsize", sp::top}).str(), "1000 610");
  EXPECT_EQ(get(sp::threshold), "20%");
  EXPECT_EQ(get(sp::min_profit), "100000");
  EXPECT_EQ(get(sp::min_daily), "0");
  EXPECT_EQ(get(sp::auto_minutes), "10");
  EXPECT_EQ(get(sp::quality), "Все");
  EXPECT_EQ(get(sp::upgrade), "Все");
  EXPECT_EQ(text(sp::status), scan::window::SCANNER_READY);
  EXPECT_EQ(text(sp::progress), "Проверено: 0 / 0   •   Найдено выгодных: 0");
  EXPECT_EQ(text(sp::percent), "0%");
  EXPECT_EQ(gui.call({sp::tree, "cget", "-show"}).str(), "headings");
  EXPECT_EQ(gui.call({sp::tree, "heading", "difference", "-text"}).str(), "Разница до комиссии");
  EXPECT_EQ(w.global_scan_engine().window(), &first);

  // A second press keeps the same window with what the user typed.
  gui.call({sp::min_profit, "delete", 0, "end"});
  gui.call({sp::min_profit, "insert", 0, "5000"});
  gui.call({"wm", "iconify", sp::top});
  EXPECT_EQ(&open_scanner(w), &first);
  EXPECT_EQ(get(sp::min_profit), "5000");
  EXPECT_EQ(gui.call({"wm", "state", sp::top}).str(), "normal");

  // Closing forgets the window; the next opening starts from the defaults.
  gui.call({"wm", "protocol", sp::top, "WM_DELETE_WINDOW"});
  gui.call({gui.call({"wm", "protocol", sp::top, "WM_DELETE_WINDOW"})});
  EXPECT_FALSE(gui.call({"winfo", "exists", sp::top}).as_bool());
  EXPECT_EQ(w.global_scan_engine().window(), nullptr);
  open_scanner(w);
  EXPECT_EQ(get(sp::min_profit), "100000");
}

TEST_F(ScannerWindowTest, ProgressDisplay) {
  KovraAuctionRadar& w = open_main();
  scan::window::ScannerWindow& s = open_scanner(w);
  struct Case {
    std::size_t current, total, found;
    const char* percent;
    double bar;
  };
  for (const Case& c :
       {Case{1, 8, 0, "12%", 12.5}, Case{5, 8, 2, "62%", 62.5}, Case{2, 3, 1, "67%", 200.0 / 3},
        Case{9, 8, 1, "112%", 100}, Case{3, 0, 0, "0%", 0}}) {
    s._set_global_progress_visual(c.current, c.total, c.found);
    EXPECT_EQ(text(sp::percent), c.percent);
    EXPECT_DOUBLE_EQ(gui.call({sp::progress_bar, "cget", "-value"}).as_double(), c.bar);
    EXPECT_EQ(text(sp::progress), "Проверено: " + std::to_string(c.current) + " / " +
                                      std::to_string(c.total) +
                                      "   •   Найдено выгодных: " + std::to_string(c.found));
  }
}

TEST_F(ScannerWindowTest, ScanShowsGroupedRowsAndOpensOneInTheMainWindow) {
  KovraAuctionRadar& w = open_main();
  open_scanner(w);
  gui.call({sp::start, "invoke"});
  EXPECT_FALSE(scan_done(w)) << text(sp::status);
  ASSERT_TRUE(pump_until([&] { return scan_done(w); }, 20000));
  EXPECT_EQ(text(sp::progress), "Проверено: 3 / 3   •   Найдено выгодных: 2") << text(sp::status);
  EXPECT_EQ(text(sp::percent), "100%");
  // A second lot at scan_a's unit price joins its row.
  const auto& found = w.global_scan_engine().state.global_scan_results;
  const auto a = std::find_if(found.begin(), found.end(), [](const auto& d) { return d.id == "scan_a"; });
  ASSERT_NE(a, found.end());
  scan::engine::GlobalDeal again = *a;
  again.amount = 2;
  again.total_buyout *= 2;
  again.difference_total *= 2;
  w.global_scanner->_add_global_result(again);
  const auto table = rows();
  ASSERT_EQ(table.size(), 2u);
  // The two lots of scan_a at one price make one row, lowest deviation first.
  EXPECT_EQ(table[0][0], "Армейская аптечка");
  EXPECT_EQ(table[0][1], "—");
  EXPECT_EQ(table[0][2], "—");
  EXPECT_EQ(table[0][3], "500 000 ₽");
  EXPECT_EQ(table[0][4], "2");
  EXPECT_EQ(table[0][5], "1 000 000 ₽");
  EXPECT_EQ(table[0][10], "-50.0%");
  EXPECT_EQ(table[0][11], "3");
  EXPECT_EQ(table[0][12], "1 500 000 ₽");
  EXPECT_EQ(table[1][0], "Бинт");
  EXPECT_EQ(table[1][4], "1");

  // A double click opens the selected row's item in the main window.
  gui.call({"update"});
  const std::string second = gui.call({sp::tree, "children", ""}).elements()[1].str();
  gui.call({sp::tree, "selection", "set", second});
  const tk::Obj box = gui.call({sp::tree, "bbox", second});
  ASSERT_FALSE(box.str().empty());
  const std::string y = std::to_string(box.elements()[1].as_int() + 2);
  for (const char* e : {"<ButtonPress-1>", "<ButtonRelease-1>", "<ButtonPress-1>", "<ButtonRelease-1>"})
    gui.call({"event", "generate", sp::tree, e, "-x", 20, "-y", y});
  EXPECT_EQ(w.market.current_item_id, "scan_b");
}

TEST_F(ScannerWindowTest, HeadingsSortStablyBothWaysAndFiltersKeepOrdinaryItems) {
  KovraAuctionRadar& w = open_main();
  scan::window::ScannerWindow& s = open_scanner(w);
  const auto deal = [](const std::string& id, double price, std::optional<std::int64_t> qlt,
                       std::optional<std::int64_t> ptn) {
    scan::engine::GlobalDeal d;
    d.id = id;
    d.name = id;
    d.cheapest = price;
    d.median = 1000000;
    d.deviation = (price - 1000000) / 10000;
    d.total_buyout = price;
    d.difference_total = 1000000 - price;
    d.is_artifact = qlt.has_value();
    d.qlt = qlt;
    d.ptn = ptn;
    if (qlt) d.quality = std::string(domain::ARTIFACT_QUALITY_NAMES[static_cast<std::size_t>(*qlt)]);
    return d;
  };
  // Item ids that look like row ids or hold the old group separator still open the right item.
  s._add_global_result(deal("x::group::1", 700000, std::nullopt, std::nullopt));
  s._add_global_result(deal("r0", 500000, 3, 12));
  s._add_global_result(deal("art", 600000, 5, 0));
  s._add_global_result(deal("plain", 700000, std::nullopt, std::nullopt));
  const auto names = [&] {
    std::vector<std::string> out;
    for (const auto& row : rows()) out.push_back(row[0]);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(), (V{"r0", "art", "x::group::1", "plain"}));
  struct Case {
    const char* column;
    V first, second;
  };
  for (const Case& c :
       {Case{"name", {"art", "plain", "r0", "x::group::1"}, {"x::group::1", "r0", "plain", "art"}},
        Case{"buyout", {"x::group::1", "plain", "art", "r0"}, {"r0", "art", "x::group::1", "plain"}},
        Case{"upgrade", {"r0", "art", "x::group::1", "plain"}, {"art", "x::group::1", "plain", "r0"}},
        Case{"quality", {"x::group::1", "plain", "r0", "art"}, {"art", "r0", "x::group::1", "plain"}}}) {
    w.global_result_sort = {};
    s.sort_global_tree(c.column);
    EXPECT_EQ(names(), c.first) << c.column;
    s.sort_global_tree(c.column);
    EXPECT_EQ(names(), c.second) << c.column;
  }
  // A new arrival keeps the user's sort.
  s._add_global_result(deal("zzz", 900000, std::nullopt, std::nullopt));
  EXPECT_EQ(names().back(), "zzz");

  w.global_result_sort = {};
  gui.call({sp::quality, "set", "Легендарный"});
  gui.call({"event", "generate", sp::quality, "<<ComboboxSelected>>"});
  EXPECT_EQ(names(), (V{"art", "x::group::1", "plain", "zzz"}));
  gui.call({sp::upgrade, "set", "+12"});
  gui.call({"event", "generate", sp::upgrade, "<<ComboboxSelected>>"});
  EXPECT_EQ(names(), (V{"x::group::1", "plain", "zzz"}));
  EXPECT_EQ(w.global_scan_engine().state.global_scan_results.size(), 5u);

  gui.call({sp::tree, "selection", "set", gui.call({sp::tree, "children", ""}).elements()[0]});
  s.open_global_result();
  EXPECT_EQ(w.market.current_item_id, "x::group::1");
}

TEST_F(ScannerWindowTest, ArrivalsShowWhatRenderingTheTableAnewShows) {
  KovraAuctionRadar& w = open_main();
  scan::window::ScannerWindow* s = &open_scanner(w);
  std::mt19937 random(7);
  const auto selection = [&] { return gui.call({sp::tree, "selection"}).str(); };
  static const char* const clicks[] = {"same_price", "name",   "total", "confidence",
                                       "discount",   "amount", "daily"};
  for (int step = 1; step <= 240; ++step) {
    const std::string where = "after arrival " + std::to_string(step);
    if (step % 20 == 0) s->sort_global_tree(clicks[(step / 20) % 7]);
    if (step % 30 == 0) s->sort_global_tree(clicks[(step / 20) % 7]);  // and back the other way
    if (step == 120 || step == 200) {  // arrivals under a view filter: hidden deals are stored, not shown
      gui.call({sp::quality, "set", step == 120 ? "Редкий" : "Все"});
      gui.call({"event", "generate", sp::quality, "<<ComboboxSelected>>"});
    }
    const std::vector<tk::Obj> shown = gui.call({sp::tree, "children", ""}).elements();
    if (!shown.empty()) {  // a row the user picked is no longer picked after the next arrival
      gui.call({sp::tree, "selection", "set", shown[shown.size() / 2]});
      gui.call({sp::tree, "focus", shown[shown.size() / 2]});
    }
    s->_add_global_result(random_deal(random));
    EXPECT_EQ(selection(), "") << where;
    EXPECT_EQ(gui.call({sp::tree, "focus"}).str(), "") << where;
    if (step % 10 == 0 || step % 20 == 1) {  // and right after a click
      const auto kept = rows();
      s->_rebuild_global_results_view();  // the same choice shown again: hiding and showing rows
      ASSERT_EQ(kept, rows()) << where;
      s->show_results_anew();  // every row made again
      ASSERT_EQ(kept, rows()) << where;
    }
  }
  EXPECT_EQ(w.global_scan_engine().state.global_scan_results.size(), 240u);
  const auto before_closing = rows();
  ASSERT_GT(before_closing.size(), 10u);

  // Opened again without a new scan, the table is empty until the next arrival shows every stored deal.
  gui.call({gui.call({"wm", "protocol", sp::top, "WM_DELETE_WINDOW"})});
  s = &open_scanner(w);
  EXPECT_TRUE(rows().empty());
  s->_add_global_result(random_deal(random));
  const auto after = rows();
  s->_rebuild_global_results_view();
  EXPECT_EQ(after, rows());
  s->show_results_anew();
  EXPECT_EQ(after, rows());
  EXPECT_GE(after.size(), before_closing.size());  // the quality choice was reset to "Все"
}

// A filter choice keeps every row's item: hidden rows are detached, and what arrives or changes while
// hidden shows up right once the filter is lifted. A choice drops the selection and the focus row, as a
// rendering anew does; a heading click keeps them.
TEST_F(ScannerWindowTest, HiddenRowsKeepUpWithArrivalsAndShowWhenTheFilterIsLifted) {
  KovraAuctionRadar& w = open_main();
  scan::window::ScannerWindow& s = open_scanner(w);
  const auto deal = [](const std::string& id, double price, double deviation, std::optional<std::int64_t> qlt,
                       std::int64_t amount = 1) {
    scan::engine::GlobalDeal d;
    d.id = id;
    d.name = id;
    d.cheapest = price;
    d.median = 1000000;
    d.deviation = deviation;
    d.amount = amount;
    d.total_buyout = price * static_cast<double>(amount);
    d.difference_total = (1000000 - price) * static_cast<double>(amount);
    d.is_artifact = qlt.has_value();
    d.qlt = qlt;
    d.ptn = qlt ? std::optional<std::int64_t>(0) : std::nullopt;
    if (qlt) d.quality = std::string(domain::ARTIFACT_QUALITY_NAMES[static_cast<std::size_t>(*qlt)]);
    return d;
  };
  const auto choose = [&](const char* quality) {
    gui.call({sp::quality, "set", quality});
    gui.call({"event", "generate", sp::quality, "<<ComboboxSelected>>"});
  };
  const auto names = [&] {
    std::vector<std::string> out;
    for (const auto& row : rows()) out.push_back(row[0] + " x" + row[4]);
    return out;
  };
  const auto selection = [&] { return gui.call({sp::tree, "selection"}).str(); };
  const auto focus = [&] { return gui.call({sp::tree, "focus"}).str(); };
  const auto pick_first = [&] {
    const std::string first = gui.call({sp::tree, "children", ""}).elements().at(0).str();
    gui.call({sp::tree, "selection", "set", first});
    gui.call({sp::tree, "focus", first});
    return first;
  };
  using V = std::vector<std::string>;
  s._add_global_result(deal("plain", 700000, -30, std::nullopt));
  s._add_global_result(deal("rare", 500000, -50, 3));
  s._add_global_result(deal("gold", 400000, -60, 5));
  EXPECT_EQ(names(), (V{"gold x1", "rare x1", "plain x1"}));

  pick_first();
  choose("Редкий");
  EXPECT_EQ(names(), (V{"rare x1", "plain x1"}));
  EXPECT_EQ(selection(), "");
  EXPECT_EQ(focus(), "");

  // While hidden: a new artefact row, and a second lot of the hidden one.
  s._add_global_result(deal("gold2", 300000, -70, 5));
  s._add_global_result(deal("gold", 400000, -60, 5, 4));
  s._add_global_result(deal("plain2", 600000, -40, std::nullopt));
  EXPECT_EQ(names(), (V{"rare x1", "plain2 x1", "plain x1"}));

  // A heading click keeps what the user picked; the filter change after it does not.
  w.global_result_sort = {};
  const std::string picked = pick_first();
  s.sort_global_tree("name");
  EXPECT_EQ(names(), (V{"plain x1", "plain2 x1", "rare x1"}));
  EXPECT_EQ(selection(), picked);
  EXPECT_EQ(focus(), picked);

  w.global_result_sort = {};
  choose("Все");
  EXPECT_EQ(names(), (V{"gold2 x1", "gold x2", "rare x1", "plain2 x1", "plain x1"}));
  EXPECT_EQ(selection(), "");
  EXPECT_EQ(focus(), "");
  const auto lifted = rows();
  EXPECT_EQ(lifted[1][11], "5") << "both lots of the row that changed while hidden";
  s.show_results_anew();
  EXPECT_EQ(rows(), lifted);

  // The row that arrived hidden opens its own item.
  gui.call({sp::tree, "selection", "set", gui.call({sp::tree, "children", ""}).elements().at(0)});
  s.open_global_result();
  EXPECT_EQ(w.market.current_item_id, "gold2");

  // A new scan empties the tree, detached items too: the next rows take their ids again.
  choose("Редкий");
  w.global_scan_engine().state.global_scan_results.clear();
  s.clear_results_table();
  s._add_global_result(deal("gold", 400000, -60, 5));
  s._add_global_result(deal("rare", 500000, -50, 3));
  s._add_global_result(deal("gold2", 300000, -70, 5));  // the id of a row detached before the new scan
  EXPECT_EQ(names(), (V{"rare x1"}));
  choose("Все");
  EXPECT_EQ(names(), (V{"gold2 x1", "gold x1", "rare x1"}));
}

TEST_F(ScannerWindowTest, FilterDialogsShareTheSwitchesAndTheNewestCountFollows) {
  KovraAuctionRadar& w = open_main();
  scan::window::ScannerWindow& s = open_scanner(w);
  gui.call({sp::filters, "invoke"});
  gui.call({sp::filters, "invoke"});
  ASSERT_EQ(s.filter_dialogs().size(), 2u);
  const std::string older = s.filter_dialogs()[0]->path(), newer = s.filter_dialogs()[1]->path();
  EXPECT_EQ(gui.call({"wm", "title", newer}).str(), scan::window::FILTERS_TITLE);
  const auto count = [&](const std::string& d) {
    return text((d + scan::window::FILTER_COUNT_SUFFIX).c_str());
  };
  const auto ticked = [&](const std::string& d, const char* key) {
    const std::string box = d + scan::window::FILTER_BOXES_SUFFIX + "." + key;
    return gui.call({"set", gui.call({box, "cget", "-variable"})}).as_bool();
  };
  EXPECT_EQ(count(newer), "Будет проверено: 3 предметов");
  EXPECT_TRUE(ticked(older, "device"));
  EXPECT_FALSE(ticked(older, "artefact"));

  // A click in the older dialog changes the one switch: both show it, the newer count follows.
  gui.call({older + scan::window::FILTER_BOXES_SUFFIX + ".device", "invoke"});
  EXPECT_FALSE(ticked(newer, "device"));
  EXPECT_EQ(count(newer), "Будет проверено: 0 предметов");
  EXPECT_EQ(count(older), "Будет проверено: 3 предметов");
  EXPECT_EQ(w.count_global_filtered_items(), 0u);

  struct Case {
    const char* suffix;
    const char* count;
    bool device, artefact;
  };
  for (const Case& c :
       {Case{scan::window::FILTER_ALL_SUFFIX, "Будет проверено: 3 предметов", true, true},
        Case{scan::window::FILTER_NONE_SUFFIX, "Будет проверено: 0 предметов", false, false},
        Case{scan::window::FILTER_DEFAULTS_SUFFIX, "Будет проверено: 3 предметов", true, false}}) {
    gui.call({newer + c.suffix, "invoke"});
    EXPECT_EQ(count(newer), c.count) << c.suffix;
    EXPECT_EQ(ticked(older, "device"), c.device) << c.suffix;
    EXPECT_EQ(ticked(older, "artefact"), c.artefact) << c.suffix;
  }

  // "ГОТОВО" closes a dialog and keeps the switches; closing the scanner closes the rest.
  gui.call({newer + scan::window::FILTER_DONE_SUFFIX, "invoke"});
  EXPECT_FALSE(gui.call({"winfo", "exists", newer}).as_bool());
  EXPECT_EQ(w.count_global_filtered_items(), 3u);
  gui.call({gui.call({"wm", "protocol", sp::top, "WM_DELETE_WINDOW"})});
  EXPECT_FALSE(gui.call({"winfo", "exists", older}).as_bool());
}

// The dark look holds for every part: no light focus ring around a button, check box or entry (the
// filter dialog's boxes included), and the table's scroll bars both in the program's scroll bar colours.
TEST_F(ScannerWindowTest, NoLightFocusRingsAndDarkScrollBars) {
  KovraAuctionRadar& w = open_main();
  scan::window::ScannerWindow& s = open_scanner(w);
  gui.call({sp::filters, "invoke"});
  ASSERT_EQ(s.filter_dialogs().size(), 1u);
  std::set<std::string> widgets;  // the dialog may lie below the scanner's window
  const std::function<void(const std::string&)> walk = [&](const std::string& parent) {
    for (const tk::Obj& child : gui.call({"winfo", "children", parent}).elements()) {
      widgets.insert(child.str());
      walk(child.str());
    }
  };
  walk(sp::top);
  const std::string dialog = s.filter_dialogs()[0]->path();
  walk(dialog);
  int dialog_boxes = 0, horizontal_bars = 0;
  for (const std::string& path : widgets) {
    const std::string cls = gui.call({"winfo", "class", path}).str();
    if (cls == "Checkbutton" && path.rfind(dialog + ".", 0) == 0) ++dialog_boxes;
    if (cls == "Button" || cls == "Checkbutton" || cls == "Entry" || cls == "Listbox") {
      if (gui.call({path, "cget", "-highlightthickness"}).as_int() == 0) continue;
      const std::string parent_bg =
          gui.call({gui.call({"winfo", "parent", path}), "cget", "-background"}).str();
      EXPECT_EQ(gui.call({path, "cget", "-highlightbackground"}).str(), parent_bg) << path;
      EXPECT_EQ(gui.call({path, "cget", "-highlightcolor"}).str(), "#175061") << path;
    }
    if (cls == "TScrollbar") {
      const std::string style = gui.call({path, "cget", "-style"}).str();
      EXPECT_EQ(gui.call({"ttk::style", "lookup", style, "-background"}).str(), "#263544") << path;
      EXPECT_EQ(gui.call({"ttk::style", "lookup", style, "-troughcolor"}).str(), "#0a1e2a") << path;
      EXPECT_EQ(gui.call({"ttk::style", "lookup", style, "-lightcolor"}).str(), "#263544") << path;
      if (gui.call({path, "cget", "-orient"}).str() == "horizontal") ++horizontal_bars;
    }
  }
  EXPECT_EQ(dialog_boxes, 15);
  EXPECT_EQ(horizontal_bars, 1);
  for (const char* box : {sp::auto_check, sp::reliable}) {  // "АВТО" and "Без низкой надёжности"
    EXPECT_EQ(gui.call({"winfo", "class", box}).str(), "Checkbutton");
    EXPECT_EQ(gui.call({box, "cget", "-highlightbackground"}).str(),
              gui.call({gui.call({"winfo", "parent", box}), "cget", "-background"}).str());
  }
}

TEST_F(ScannerWindowTest, ClosingMidScanAllowsANewScanTheOldOneNeverTouches) {
  // The old scan's answers wait until the new scan has ended.
  const int gate = svc.new_gate();
  for (const char* id : {"scan_a", "scan_b", "scan_c"})
    for (const char* list : {"/history", "/lots"})
      svc.set_standing_fault(std::string("/RU/auction/") + id + list, Fault::held(gate));
  KovraAuctionRadar& w = open_main();
  open_scanner(w);
  gui.call({sp::start, "invoke"});
  ASSERT_TRUE(pump_until([&] { return svc.held_at(gate) >= 1; }, 10000));  // the old scan is under way
  gui.call({gui.call({"wm", "protocol", sp::top, "WM_DELETE_WINDOW"})});
  EXPECT_TRUE(scan_done(w));
  svc.clear_faults();
  open_scanner(w);
  gui.call({sp::start, "invoke"});
  EXPECT_FALSE(scan_done(w));
  ASSERT_TRUE(pump_until([&] { return scan_done(w); }, 20000));
  svc.open_gate(gate);
  ASSERT_TRUE(pump_until([&] { return svc.held_at(gate) == 0; }, 10000));
  pump_for(800);  // whatever the old scan still had under way has drained
  EXPECT_EQ(rows().size(), 2u);
  EXPECT_EQ(w.global_scan_engine().state.global_scan_results.size(), 2u);
  EXPECT_EQ(text(sp::progress), "Проверено: 3 / 3   •   Найдено выгодных: 2");
}

}  // namespace
}  // namespace kr::test
