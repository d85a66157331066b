// kr_bench_scan_table [--deals N] [--runs K]
//
// Prints how long the GUI is held up by the scanner window's results table and by the radar's deal alerts
// (needs an X display, e.g. Xvfb). The real main window opens the real scanner window, whose table then
// receives N generated deals one by one, as a scan hands them over: many distinct items, some equal lots
// that fold into one row, a fifth artefacts. Every figure is one GUI step (the call and the `update
// idletasks` after it, which draws what it changed), as min / median / max of K runs, against the goal of
// 16 ms per GUI step (one frame), judged by its max; each beside its reference in the same run.
//   1. One arrival (store, render, `update idletasks`) at 500 to 5,000 stored deals, the K arrivals up
//      to each point, without a user sort and sorted by "Скидка"; reference: bare Tk inserting one row
//      into a tree as full.
//   2. A heading click at N deals (every row re-ordered), numeric and text columns, both ways;
//      reference: bare Tk re-ordering as many rows with one `children` call.
//   3. An artefact filter choice at N deals (rows hidden and shown in place), against the old rendering
//      anew (delete every row, insert each again) and bare Tk deleting and inserting as many rows.
//   4. 25 deal alerts of one radar check of 30 watched items: the longest GUI step from the check's end
//      until the last alert is open and drawn, against the old opening of all of them in one callback.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/kovra_auction_radar.hpp"
#include "bench_args.hpp"
#include "core/dialogs.hpp"
#include "core/json.hpp"
#include "domain/constants.hpp"
#include "radar/alert_window.hpp"
#include "radar/radar_control.hpp"
#include "radar/radar_types.hpp"
#include "scan/engine/global_scan.hpp"
#include "scan/window/scanner_window.hpp"
#include "support/fake/fake_service.hpp"
#include "ui/main/widget_paths.hpp"

using Clock = std::chrono::steady_clock;

namespace {

namespace sp = kr::scan::window::paths;
using kr::scan::engine::GlobalDeal;

constexpr const char* USAGE =
    "usage: kr_bench_scan_table [--deals N] [--runs K]\n"
    "Needs an X display. Feeds N generated deals (default 5000, at least 500) to the scanner window's\n"
    "results table and prints min / median / max of K runs (default 15) of one GUI step: an arrival at\n"
    "500 to 5000 deals, a heading click and a filter choice at N deals, and 25 radar alerts at once;\n"
    "each against the goal of one frame (16 milliseconds) per GUI step and beside its reference.\n";

constexpr double GOAL_MS = 16.0;  // one GUI step: a frame at 60 Hz

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Spread {
  double min = 0, median = 0, max = 0;
};
Spread spread(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return {};
  return {ms.front(), ms[ms.size() / 2], ms.back()};
}

// "label  min  median  max ms  ✔" (the goal met by the max), or without a verdict for a reference.
void print_row(const std::string& label, const std::vector<double>& ms, bool judged = true) {
  const Spread s = spread(ms);
  std::printf("   %-46s %7.2f %7.2f %7.2f ms", label.c_str(), s.min, s.median, s.max);
  if (judged) std::printf("   %s", s.max <= GOAL_MS ? "✔" : "✘");
  std::printf("\n");
}

void print_columns() {
  std::printf("   %-46s %7s %7s %7s      goal %.0f ms per GUI step (by the max)\n", "", "min", "median",
              "max", GOAL_MS);
}

// A scan's worth of deals: about 2,500 items, a fifth of the deals artefacts at some quality and
// level, one deal in four another lot at the unit price of an earlier deal (so it joins that row).
std::vector<GlobalDeal> generate_deals(std::size_t n) {
  static const char* const words[] = {"Аптечка", "Бинт",     "Граната", "Детектор", "Ёлка",    "Жилет",
                                      "Зелье",   "Изолента", "Куртка",  "Линза",    "Маска",   "Нож",
                                      "Обрез",   "Патрон",   "Рация",   "Сталь",    "Тушёнка", "Фильтр",
                                      "Шлем",    "Щит",      "Эхо",     "Юла",      "Ящик",    "Artefact"};
  static const char* const confidence[] = {"Высокая", "Средняя", "Низкая", ""};
  std::mt19937_64 random(20261226);
  const auto below = [&](std::uint64_t bound) { return static_cast<std::int64_t>(random() % bound); };
  std::vector<GlobalDeal> deals;
  deals.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (deals.size() > 10 && below(4) == 0) {  // another lot of an earlier deal's item at its unit price
      GlobalDeal again = deals[static_cast<std::size_t>(below(static_cast<std::uint64_t>(deals.size())))];
      again.amount = 1 + below(20);
      again.lot_index = below(30);
      again.total_buyout = again.cheapest * static_cast<double>(again.amount);
      again.difference_total =
          (again.stats.resale_estimate - again.cheapest) * static_cast<double>(again.amount);
      deals.push_back(again);
      continue;
    }
    GlobalDeal d;
    const std::int64_t item = below(2500);
    d.id = "item" + std::to_string(item);
    d.name = std::string(words[item % 24]) + " " + words[(item / 24) % 24] + " №" + std::to_string(item);
    d.median = static_cast<double>(1000 + below(3000000));
    d.deviation = -20.0 - static_cast<double>(below(6500)) / 100.0;
    d.cheapest = std::round(d.median * (1 + d.deviation / 100.0));
    d.deviation = (d.cheapest - d.median) / d.median * 100.0;
    d.amount = 1 + below(20);
    d.total_buyout = d.cheapest * static_cast<double>(d.amount);
    d.history_count = 5 + below(300);
    d.lot_index = below(30);
    d.stats.resale_estimate = std::round(d.median * 0.95);
    d.stats.confidence = confidence[below(4)];
    if (below(10) < 7) d.stats.sales_per_day = static_cast<double>(below(2000)) / 100.0;
    d.difference_total = (d.stats.resale_estimate - d.cheapest) * static_cast<double>(d.amount);
    d.stats.net_estimate = d.difference_total;
    if (below(5) == 0) {
      d.is_artifact = true;
      d.qlt = below(6);
      d.ptn = below(16);
      d.quality = std::string(kr::domain::ARTIFACT_QUALITY_NAMES[static_cast<std::size_t>(*d.qlt)]);
    }
    deals.push_back(std::move(d));
  }
  return deals;
}

kr::app::WindowSetup bench_setup(const std::filesystem::path& root, const kr::test::FakeService& svc) {
  const auto program = root / "program", data = root / "data";
  std::filesystem::create_directories(program);
  std::filesystem::create_directories(data);
  std::ofstream(program / "items_cache.json")
      << R"([{"id": "bench", "name": "Bench item", "category": "x"}])";
  return {kr::app::AppPaths::from(program, data), svc.base_url(), "", svc.ca_pem()};
}

std::size_t row_count(kr::tk::Tk& tk) {
  return tk.call({sp::tree, "children", ""}).elements().size();
}

// The radar control's surroundings as the main window gives them to a check's end, over the window's
// public operations and widgets: the same GUI work as a real check's end, without a check to wait for.
kr::radar::RadarPorts window_radar_ports(kr::KovraAuctionRadar& w) {
  namespace paths = kr::ui::paths;
  kr::radar::RadarPorts ports;
  ports.threshold_text = [&w] { return w.gui.get_var(std::string(kr::ui::vars::threshold_var)).str(); };
  ports.start_worker = [](std::vector<kr::radar::RadarItem>, bool) {};
  ports.arm_next_cycle = [&w](int milliseconds) {
    return w.after(milliseconds, [&w] { w.run_radar_cycle(); });
  };
  ports.cancel_timer = [&w](std::uint64_t timer) { w.cancel_timer(timer); };
  ports.show_button = [&w](const std::string& text, const std::string& background) {
    w.gui.call({paths::radar_button, "configure", "-text", text, "-bg", background, "-activebackground",
                background});
  };
  ports.show_status = [&w](const kr::radar::RadarLook& look) {
    w.gui.call({paths::radar_status, "configure", "-text", look.text, "-fg", look.colour});
  };
  ports.show_state_label = [&w](const kr::radar::RadarLook& look) {
    w.gui.call({paths::ui_radar_state, "configure", "-text", look.text, "-fg", look.colour});
  };
  ports.refresh_lists = [&w] {
    w.refresh_watchlist_ui();
    w.refresh_deals_ui();
  };
  ports.show_alert = [&w](const kr::radar::RadarAlert& alert) { w.show_radar_alert(alert); };
  ports.telegram_is_ready = [&w] { return w.telegram_is_ready(); };
  ports.queue_telegram = [&w](const kr::core::Json& deal) { w.queue_global_deal_telegram(deal); };
  ports.report_failure = [](const std::string& step, const std::string& message) {
    std::fprintf(stderr, "radar completion, %s: %s\n", step.c_str(), message.c_str());
  };
  return ports;
}

}  // namespace

// A bare treeview over the scanner window's table, as large, with the same columns, widths and style:
// what Tk alone needs for the same work (no regrouping, no sort, no program code between the calls).
class BareTree {
 public:
  BareTree(kr::tk::Tk& tk, const std::vector<kr::scan::window::ResultRow>& rows) : tk_(tk) {
    const auto number = [&](std::initializer_list<kr::tk::Obj> words) { return tk_.call(words).as_int(); };
    const long long x = number({"winfo", "rootx", sp::tree}), y = number({"winfo", "rooty", sp::tree});
    const long long width = number({"winfo", "width", sp::tree}),
                    height = number({"winfo", "height", sp::tree});
    tk_.call({"toplevel", TOP});
    tk_.call({"wm", "overrideredirect", TOP, 1});
    tk_.call({"wm", "geometry", TOP,
              std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                  std::to_string(y)});
    std::vector<kr::tk::Obj> columns;
    for (const char* c : kr::scan::window::RESULT_COLUMNS) columns.emplace_back(c);
    tk_.call({"ttk::treeview", TREE, "-columns", kr::tk::Obj::list(columns), "-show", "headings", "-style",
              "Treeview"});
    for (const char* c : kr::scan::window::RESULT_COLUMNS) {
      tk_.call({TREE, "heading", c, "-text", tk_.call({sp::tree, "heading", c, "-text"})});
      tk_.call({TREE, "column", c, "-width", tk_.call({sp::tree, "column", c, "-width"}), "-anchor",
                tk_.call({sp::tree, "column", c, "-anchor"})});
    }
    tk_.call({"pack", TREE, "-fill", "both", "-expand", 1});
    for (const auto& row : rows) {
      std::vector<kr::tk::Obj> cells(row.cells.begin(), row.cells.end());
      values_.push_back(kr::tk::Obj::list(cells));
    }
    tk_.call({"update"});
  }
  ~BareTree() { tk_.call({"destroy", TOP}); }

  void fill() {
    tk_.call({TREE, "delete", tk_.call({TREE, "children", ""})});
    for (std::size_t i = 0; i < values_.size(); ++i)
      tk_.call({TREE, "insert", "", "end", "-id", "b" + std::to_string(i), "-values", values_[i]});
    tk_.call({"update", "idletasks"});
  }
  // One row inserted in the middle of the full tree, and taken out again untimed.
  double insert_one() {
    const auto start = Clock::now();
    tk_.call({TREE, "insert", "", static_cast<long long>(values_.size() / 2), "-id", "one", "-values",
              values_.front()});
    tk_.call({"update", "idletasks"});
    const double ms = ms_since(start);
    tk_.call({TREE, "delete", "one"});
    tk_.call({"update", "idletasks"});
    return ms;
  }
  // Every row put in another order with one `children` call.
  double reorder(bool reversed) {
    std::vector<kr::tk::Obj> ids;
    for (std::size_t i = 0; i < values_.size(); ++i)
      ids.emplace_back("b" + std::to_string(reversed ? values_.size() - 1 - i : i));
    const auto start = Clock::now();
    tk_.call({TREE, "children", "", kr::tk::Obj::list(ids)});
    tk_.call({"update", "idletasks"});
    return ms_since(start);
  }
  // Every row deleted and inserted again.
  double reinsert() {
    const auto start = Clock::now();
    fill();
    return ms_since(start);
  }

 private:
  static constexpr const char* TOP = ".bench_bare";
  static constexpr const char* TREE = ".bench_bare.tree";
  kr::tk::Tk& tk_;
  std::vector<kr::tk::Obj> values_;
};

// Handles events until `until()` holds and then no event came for 50 ms (the last drawing done); returns
// the longest single event.
double longest_step_until(kr::tk::Tk& tk, const std::function<bool()>& until) {
  double longest = 0;
  auto quiet_since = Clock::now();
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    const auto start = Clock::now();
    if (tk.do_one_event(false)) {
      longest = std::max(longest, ms_since(start));
      quiet_since = Clock::now();
      continue;
    }
    if (until() && ms_since(quiet_since) > 50) break;
    ::usleep(200);
  }
  return longest;
}

int main(int argc, char** argv) {
  kr::bench::CommandLine line(argc, argv, USAGE);
  std::size_t deal_count = 5000, runs = 15;
  while (line.next()) {
    if (!line.number("--deals", deal_count, std::size_t{500}, std::size_t{100000}) &&
        !line.number("--runs", runs, std::size_t{1}, std::size_t{100}))
      line.refuse();
  }
  const std::vector<GlobalDeal> deals = generate_deals(deal_count);
  const std::vector<kr::scan::window::ResultRow> all_rows = kr::scan::window::group_results(deals);
  kr::tk::Tk tk;
  kr::test::FakeService svc;
  const auto root =
      std::filesystem::temp_directory_path() / ("kr_bench_scan_table_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  kr::core::RecordingDialogs dialogs;
  {
    kr::KovraAuctionRadar w(tk, bench_setup(root, svc), dialogs);
    w.open_global_scanner();
    kr::scan::window::ScannerWindow& scanner = *w.global_scanner;
    kr::scan::engine::GlobalScan& engine = w.global_scan_engine();
    tk.call({"wm", "geometry", sp::top, "1500x860+0+0"});
    tk.call({"update"});

    std::printf("deals: %zu generated, %zu grouped rows when all are shown; %zu runs of each figure\n",
                deals.size(), all_rows.size(), runs);
    print_columns();
    std::printf("1. One arrival (store + render + update idletasks), the %zu arrivals up to each point\n",
                runs);
    const std::vector<std::size_t> points = {500, 1000, 2000, 3000, 5000};
    for (const char* sort_column : {"", "discount"}) {
      engine.state.global_scan_results.clear();  // as a scan start does
      scanner.clear_results_table();
      w.global_result_sort = {};
      if (*sort_column) scanner.sort_global_tree(sort_column);  // recorded on the empty table
      std::vector<std::vector<double>> at(points.size());
      const auto begin = Clock::now();
      for (std::size_t i = 0; i < deals.size(); ++i) {
        const std::size_t stored = i + 1;
        const auto start = Clock::now();
        scanner._add_global_result(deals[i]);
        tk.call({"update", "idletasks"});
        const double ms = ms_since(start);
        for (std::size_t p = 0; p < points.size(); ++p)
          if (stored + runs > points[p] && stored <= points[p]) at[p].push_back(ms);
      }
      const double total = ms_since(begin);
      std::printf("   %s: all %zu arrivals %.0f ms, %zu rows shown\n",
                  *sort_column ? "sorted by discount (descending)" : "no user sort (deviation order)",
                  deals.size(), total, row_count(tk));
      for (std::size_t p = 0; p < points.size(); ++p)
        if (points[p] <= deals.size()) print_row("  at " + std::to_string(points[p]) + " deals", at[p]);
    }
    {
      BareTree bare(tk, all_rows);
      bare.fill();
      std::vector<double> ms;
      for (std::size_t run = 0; run < runs; ++run) ms.push_back(bare.insert_one());
      print_row("  reference: bare Tk, 1 insert into " + std::to_string(all_rows.size()) + " rows", ms,
                false);
    }

    engine.state.global_scan_results.assign(deals.begin(), deals.end());
    w.global_result_sort = {};
    scanner.show_results_anew();
    tk.call({"update", "idletasks"});
    std::printf("2. A heading click at %zu deals: %zu rows re-ordered\n", deals.size(), row_count(tk));
    for (const char* column : {"total", "discount", "name", "confidence"}) {
      std::vector<double> first, second;  // a click on a new column, then the flip
      for (std::size_t run = 0; run < runs; ++run) {
        w.global_result_sort = {};
        auto start = Clock::now();
        scanner.sort_global_tree(column);
        tk.call({"update", "idletasks"});
        first.push_back(ms_since(start));
        start = Clock::now();
        scanner.sort_global_tree(column);
        tk.call({"update", "idletasks"});
        second.push_back(ms_since(start));
      }
      const bool ascending_first = std::string(column) == "name";
      print_row(std::string("  ") + column + (ascending_first ? " ascending" : " descending"), first);
      print_row(std::string("  ") + column + (ascending_first ? " descending" : " ascending"), second);
    }
    {
      BareTree bare(tk, all_rows);
      bare.fill();
      std::vector<double> ms;
      for (std::size_t run = 0; run < runs; ++run) ms.push_back(bare.reorder(run % 2 == 0));
      print_row("  reference: bare Tk, 1 children call", ms, false);
    }

    std::printf("3. An artefact filter choice at %zu deals (\"Редкий\" and \"Все\" in turn)\n", deals.size());
    w.global_result_sort = {};
    tk.call({sp::quality, "set", kr::scan::window::ALL});
    scanner.show_results_anew();
    tk.call({"update", "idletasks"});
    std::vector<double> kept, anew;
    std::size_t rare_rows = 0;
    for (std::size_t run = 0; run < 2 * runs; ++run) {
      const bool rare = run % 2 == 0;
      tk.call({sp::quality, "set", rare ? "Редкий" : kr::scan::window::ALL});
      const auto start = Clock::now();
      tk.call({"event", "generate", sp::quality, "<<ComboboxSelected>>"});
      tk.call({"update", "idletasks"});
      kept.push_back(ms_since(start));
      if (rare) rare_rows = row_count(tk);
    }
    for (std::size_t run = 0; run < 2 * runs; ++run) {  // the choice rendered as the window used to
      tk.call({sp::quality, "set", run % 2 == 0 ? "Редкий" : kr::scan::window::ALL});
      const auto start = Clock::now();
      scanner.show_results_anew();
      tk.call({"update", "idletasks"});
      anew.push_back(ms_since(start));
    }
    std::printf("   (%zu rows shown of %zu with \"Редкий\")\n", rare_rows, all_rows.size());
    print_row("  rows hidden and shown in place (now)", kept);
    print_row("  reference: every row deleted, inserted again", anew);
    {
      BareTree bare(tk, all_rows);
      std::vector<double> ms;
      for (std::size_t run = 0; run < runs; ++run) ms.push_back(bare.reinsert());
      print_row("  reference: bare Tk, delete + insert all rows", ms, false);
    }
    tk.call({sp::quality, "set", kr::scan::window::ALL});
    scanner.show_results_anew();

    std::printf(
        "4. 25 deal alerts of one radar check of 30 watched items: the longest GUI step until the last\n"
        "   is open and drawn\n");
    scanner.close_global_scanner();
    tk.call({"update"});
    kr::radar::RadarOutcome outcome;
    outcome.scheduled = false;
    outcome.checked = 30;
    w.radar.watchlist.clear();
    for (int i = 0; i < 30; ++i) {
      const std::string id = "watch" + std::to_string(i);
      const std::string name = "Предмет наблюдения №" + std::to_string(i);
      kr::core::Json record;
      record["id"] = id;
      record["name"] = name;
      w.radar.watchlist.push_back(record);
      kr::radar::RadarResult result;
      result.median = 1000000;
      result.cheapest = i < 25 ? 700000 + 1000 * i : 990000;
      result.deviation = (*result.cheapest - 1000000) / 10000;
      result.amount = 1 + i % 4;
      result.total_buyout = *result.cheapest * result.amount;
      result.percent_signal = i < 25;
      outcome.results.emplace_back(id, result);
      if (i < 25)
        outcome.alerts.push_back(kr::radar::RadarAlert{id, name, *result.cheapest, result.median,
                                                       result.deviation, result.amount, result.total_buyout,
                                                       std::nullopt, true, false});
    }
    kr::radar::RadarOutcome without_alerts = outcome;
    without_alerts.alerts.clear();
    const auto all_open = [&] { return w.radar.waiting_alerts.empty() && w.radar_alerts.size() == 25; };
    const kr::radar::RadarPorts radar_ports = window_radar_ports(w);
    std::vector<double> now_longest, now_first, now_last, old_longest, old_last;
    for (std::size_t run = 0; run < runs; ++run) {
      w.radar_alerts.clear();
      tk.call({"update"});
      auto start = Clock::now();
      kr::radar::finish_radar_cycle(w.radar, radar_ports, outcome);
      tk.call({"update", "idletasks"});
      const double first = ms_since(start);
      double longest = std::max(first, longest_step_until(tk, all_open));
      now_first.push_back(first);
      now_longest.push_back(longest);

      w.radar_alerts.clear();
      tk.call({"update"});
      start = Clock::now();
      // The check's end as it was: every alert in the same callback.
      kr::radar::finish_radar_cycle(w.radar, radar_ports, without_alerts);
      for (const auto& alert : outcome.alerts) {
        tk.call({"bell", "-displayof", "."});
        const std::string top = ".bench_alert" + std::to_string(++w.radar.alerts_opened);
        w.radar_alerts.add(tk, top,
                           std::make_shared<kr::radar::RadarAlertWindow>(tk, top, alert, nullptr, 15000));
      }
      tk.call({"update", "idletasks"});
      const double all_at_once = ms_since(start);
      longest = std::max(all_at_once, longest_step_until(tk, all_open));
      old_longest.push_back(longest);
      old_last.push_back(all_at_once);
    }
    w.radar_alerts.clear();
    print_row("  one per turn (now): the longest step", now_longest);
    print_row("  of which the check's end with the first alert", now_first, false);
    print_row("  reference: all in the check's end callback", old_longest);
    std::printf("dialogs shown: %zu\n", dialogs.shown().size());
  }
  std::filesystem::remove_all(root);
  std::fflush(stdout);
  std::_Exit(0);  // the main window's load threads are daemon threads: end without waiting for them
}
