// Prints figures for the main window's market view (needs an X display, e.g. Xvfb):
//   1. showing a loaded market of 200 lots (cards, signal line, table fill) and re-sorting the table by each
//      column in both directions, min / median / max over many runs;
//   2. the longest time the GUI event loop is blocked while 20 market loads of 200 lots run against the
//      local fake service over HTTPS, measured as the largest gap between firings of a 1 ms repeating
//      timer.
// Goals (judged on the max: every run): a fill or a re-sort of 200 rows at most 20 ms; no gap between the
// timer's firings (a stall of the event loop) above 20 ms. Each figure with min / median / max, its goal and
// verdict; exit status 1 when one is missed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/kovra_auction_radar.hpp"
#include "bench_args.hpp"
#include "bench_figures.hpp"
#include "core/dialogs.hpp"
#include "core/json.hpp"
#include "market/summary.hpp"
#include "support/fake/fake_service.hpp"
#include "ui/main/sort_keys.hpp"
#include "ui/main/widget_paths.hpp"

using Clock = std::chrono::steady_clock;

namespace {

// Times how fast the main window shows and re-sorts a market, then how long its event loop is held
// up while markets load. main writes a one-item catalogue and watchlist into a scratch folder,
// opens the window on them and waits for its first load. The first part calls finish_market_load
// and sort_main_table directly with a summary calculated beforehand, which keeps the network and
// the calculation out of those figures. The second part starts loads through refresh while a timer
// that re-arms itself records the gaps between its firings.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
  std::vector<double> ms;
};

// 200 lots with bids on every other one and prices spread around a median of 10 000.
kr::core::Json bench_lots() {
  kr::core::Json lots = kr::core::Json::array();
  for (int i = 0; i < 200; ++i) {
    // 7919 and 7000 share no factor, so the 200 buyout prices all differ, which gives a sort real
    // work. They lie between 7000 and 13999: lot 0 costs 7000, lot 1 7919 and lot 2 8838.
    kr::core::Json lot = {{"buyoutPrice", 7000 + (i * 7919) % 7000}, {"amount", 1 + i % 3}};
    // Bids run from 5000 for lot 0 to 6980 for lot 198, so each stays below the lowest buyout
    // price of 7000. Lots with an odd number have no currentPrice at all.
    if (i % 2 == 0) lot["currentPrice"] = 5000 + i * 10;
    lots.push_back(lot);
  }
  return lots;
}

kr::core::Json bench_sales() {
  kr::core::Json sales = kr::core::Json::array();
  // Prices lie between 9000 and 10999 and wrap round: sale 1 is 9037, sale 54 is 10998 and sale 55
  // is 9035.
  for (int i = 0; i < 200; ++i) sales.push_back({{"price", 9000 + (i * 37) % 2000}});
  return sales;
}

// Writes the two input files before the window exists, since it gets just their paths. Both name
// the id "bench", for which main gives the service its lots and sales. The database folder is
// named in the setup but not created here, so the items cache is the catalogue data on disk.
kr::app::WindowSetup bench_setup(const std::filesystem::path& root, const kr::test::FakeService& svc) {
  const auto program = root / "program", data = root / "data";
  std::filesystem::create_directories(program);
  std::filesystem::create_directories(data);
  kr::core::write_json_file(
      program / "items_cache.json",
      kr::core::Json::array({{{"id", "bench"}, {"name", "Bench item"}, {"category", "x"}}}));
  kr::core::write_json_file(data / "watchlist.json",
                            kr::core::Json::array({{{"id", "bench"}, {"name", "Bench item"}}}));
  kr::app::WindowSetup s;
  s.app_dir = program;
  s.app_data_dir = data;
  s.database_folder = program / "stalzone-database-main";
  s.items_cache_file = program / "items_cache.json";
  s.tradeability_cache_file = data / "tradeability_cache.json";
  s.auction_errors_file = data / "auction_errors.json";
  s.market_items_file = data / "market_items.json";
  s.watchlist_file = data / "watchlist.json";
  s.calculator_file = data / "calculator.json";
  s.trade_journal_file = data / "trade_journal.json";
  s.market_snapshots_file = data / "market_snapshots.jsonl";
  s.config_file = data / "config.ini";
  s.service_base_url = svc.base_url();
  s.ca_pem = svc.ca_pem();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  kr::bench::CommandLine line(argc, argv,
                              "usage: kr_bench_market_view (no arguments)\n"
                              "Needs an X display. Prints the table fill and re-sort times and the longest "
                              "event-loop stall during market loads.\n");
  if (line.next()) line.refuse();
  kr::tk::Tk tk;
  kr::test::FakeService svc;
  svc.set_lots("bench", bench_lots());
  svc.set_sales("bench", bench_sales());
  const auto root =
      std::filesystem::temp_directory_path() / ("kr_bench_market_view_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  kr::core::RecordingDialogs dialogs;
  int status = 0;
  {
    kr::KovraAuctionRadar w(tk, bench_setup(root, svc), dialogs);
    tk.call({"wm", "geometry", ".", "1500x860+0+0"});
    tk.pump_until([&] { return w.market.current_item_id.has_value() && !w.market.is_loading; }, 10000);
    if (w.gui.call({std::string(kr::ui::paths::tree), "children", ""}).elements().size() != 200) {
      std::fprintf(stderr, "the first load did not show 200 rows\n");
      return 1;
    }
    const kr::market::MarketSummary summary = kr::market::calculate_market(bench_lots(), bench_sales());

    std::printf("1. Table of 200 rows\n");
    Figures fill;
    for (int run = 0; run < 50; ++run) {
      w.lots_table.main_table_sort_col.reset();
      w.market.is_loading = true;
      const auto start = Clock::now();
      w.finish_market_load("bench", summary);
      tk.call({"update", "idletasks"});
      fill.ms.push_back(ms_since(start));
    }
    kr::bench::Report report;
    report.figure("show market (cards + 200 rows)", fill.ms, "ms", kr::bench::max_at_most(20));
    for (const kr::ui::LotsColumn& column : kr::ui::LOTS_COLUMNS) {
      Figures sort;
      for (int run = 0; run < 40; ++run) {  // alternately ascending and descending
        const auto start = Clock::now();
        w.sort_main_table(std::string(column.key));
        tk.call({"update", "idletasks"});
        sort.ms.push_back(ms_since(start));
      }
      report.figure("re-sort by " + std::string(column.key), sort.ms, "ms", kr::bench::max_at_most(20));
    }
    Figures restored;
    w.lots_table.main_table_sort_col = "per_item";
    w.lots_table.main_table_sort_reverse = true;
    for (int run = 0; run < 50; ++run) {
      w.market.is_loading = true;
      const auto start = Clock::now();
      w.finish_market_load("bench", summary);
      tk.call({"update", "idletasks"});
      restored.ms.push_back(ms_since(start));
    }
    report.figure("show market + restored sort", restored.ms, "ms", kr::bench::max_at_most(20));

    std::printf("2. Event loop during 20 market loads against the fake service\n");
    constexpr int LOADS = 20;
    std::vector<double> gaps;
    Clock::time_point last = Clock::now();
    bool measuring = true;
    std::function<void()> tick = [&] {
      const Clock::time_point now = Clock::now();
      gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
      if (measuring) tk.after(1, tick);
    };
    int started = 0;
    const auto begin = Clock::now();
    last = Clock::now();
    tk.after(1, tick);
    while (started < LOADS || w.market.is_loading) {
      if (!w.market.is_loading && started < LOADS) {
        w.refresh();
        ++started;
      }
      tk.do_one_event(true);
    }
    measuring = false;
    const double total = ms_since(begin);
    std::printf("%d loads of 200 lots in %.0f ms (paced: 2 requests each, 0.18 s apart)\n", LOADS, total);
    report.figure("gap between 1 ms timer firings", gaps, "ms", kr::bench::max_at_most(20));
    report.figure("dialogs shown", {double(dialogs.shown().size())}, "", kr::bench::max_at_most(0));
    status = report.finish();
  }
  std::filesystem::remove_all(root);
  std::fflush(stdout);
  std::_Exit(status);  // load threads are daemon threads: end without waiting for them
}
