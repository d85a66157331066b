// kr_bench_scan_table [--deals N] [--runs K]
//
// Prints figures for the scanner window's results table (needs an X display, e.g. Xvfb). The real main
// window opens the real scanner window, whose table then receives N generated deals one by one, as a scan
// hands them over: many distinct items, some equal lots that fold into one row, a fifth artefacts.
//   1. The GUI time of one arrival (store, render, `update idletasks`) at 500, 1,000, 2,000, 3,000 and
//      5,000 stored deals: the median of the K arrivals up to each point, once without a user sort and
//      once with the table sorted by "Скидка" (each arrival is then shown in the sorted order); and the
//      part of it before Tk redraws the table (the redraw of the visible rows costs the same at any size).
//   2. Re-sorting 2,000 grouped rows by a numeric and by a text column, both ways (median of K each).
//   3. A filter choice that re-renders every stored deal (5,000 and 2,000 grouped rows).
// Targets: one arrival at 2,000 deals <= 16 ms and growing no faster than linearly; a sort of 2,000 rows
// <= 20 ms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/kovra_auction_radar.hpp"
#include "bench_args.hpp"
#include "core/dialogs.hpp"
#include "domain/constants.hpp"
#include "scan/engine/global_scan.hpp"
#include "scan/window/scanner_window.hpp"
#include "support/fake/fake_service.hpp"

using Clock = std::chrono::steady_clock;

namespace {

namespace sp = kr::scan::window::paths;
using kr::scan::engine::GlobalDeal;

constexpr const char* kUsage =
    "usage: kr_bench_scan_table [--deals N] [--runs K]\n"
    "Needs an X display. Feeds N generated deals (default 5000, at least 500) to the scanner window's\n"
    "results table and prints the GUI time of one arrival at 500, 1000, 2000, 3000 and 5000 deals (median "
    "of\n"
    "the K arrivals up to each point, default 5), of re-sorting 2000 grouped rows and of a filter change.\n";

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0.0 : ms[ms.size() / 2];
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

// How many of the first deals make `rows` grouped rows (all of them when they make fewer).
std::size_t deals_for_rows(const std::vector<GlobalDeal>& deals, std::size_t rows) {
  std::set<std::tuple<std::string, std::optional<std::int64_t>, std::optional<std::int64_t>, double>> keys;
  for (std::size_t i = 0; i < deals.size(); ++i) {
    keys.emplace(deals[i].id, deals[i].qlt, deals[i].ptn, std::nearbyint(deals[i].cheapest * 1e6) / 1e6);
    if (keys.size() == rows) return i + 1;
  }
  return deals.size();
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
  return tk.call({sp::TREE, "children", ""}).elements().size();
}

}  // namespace

int main(int argc, char** argv) {
  kr::bench::CommandLine line(argc, argv, kUsage);
  std::size_t deal_count = 5000, runs = 5;
  while (line.next()) {
    if (!line.number("--deals", deal_count, std::size_t{500}, std::size_t{100000}) &&
        !line.number("--runs", runs, std::size_t{1}, std::size_t{100}))
      line.refuse();
  }
  const std::vector<GlobalDeal> deals = generate_deals(deal_count);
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
    tk.call({"wm", "geometry", sp::TOP, "1500x860+0+0"});
    tk.call({"update"});

    std::printf("deals: %zu generated, %zu grouped rows when all are shown\n", deals.size(),
                kr::scan::window::group_results(deals).size());
    std::printf(
        "1. One arrival (store + render + update idletasks), median of %zu arrivals up to each point\n",
        runs);
    const std::vector<std::size_t> points = {500, 1000, 2000, 3000, 5000};
    for (const char* sort_column : {"", "discount"}) {
      engine.state.global_scan_results.clear();  // as a scan start does
      scanner.clear_results_table();
      w.global_result_sort = {};
      if (*sort_column) scanner.sort_global_tree(sort_column);  // recorded on the empty table
      std::vector<double> ms_at(points.size()), table_at(points.size());
      std::vector<double> window, table_window;
      const auto begin = Clock::now();
      for (std::size_t i = 0; i < deals.size(); ++i) {
        const std::size_t stored = i + 1;
        const auto start = Clock::now();
        scanner._add_global_result(deals[i]);
        const double table_ms = ms_since(start);
        tk.call({"update", "idletasks"});
        const double ms = ms_since(start);
        for (std::size_t p = 0; p < points.size(); ++p)
          if (stored + runs > points[p] && stored <= points[p]) {
            window.push_back(ms);
            table_window.push_back(table_ms);
            if (stored == points[p]) {
              ms_at[p] = median(window);
              table_at[p] = median(table_window);
              window.clear();
              table_window.clear();
            }
          }
      }
      const double total = ms_since(begin);
      std::printf("   %s\n",
                  *sort_column ? "sorted by discount (descending)" : "no user sort (deviation order)");
      for (std::size_t p = 0; p < points.size(); ++p)
        if (points[p] <= deals.size())
          std::printf("     at %5zu deals: %7.2f ms   (of which the table's own work %6.2f ms)\n", points[p],
                      ms_at[p], table_at[p]);
      std::printf("     all %zu arrivals: %.0f ms, %zu rows shown\n", deals.size(), total, row_count(tk));
    }

    const std::size_t rows_wanted = 2000;
    const std::size_t prefix = deals_for_rows(deals, rows_wanted);
    engine.state.global_scan_results.assign(deals.begin(),
                                            deals.begin() + static_cast<std::ptrdiff_t>(prefix));
    w.global_result_sort = {};
    scanner._rebuild_global_results_view();
    tk.call({"update", "idletasks"});
    std::printf("2. Re-sorting %zu grouped rows (%zu deals), median of %zu per direction\n", row_count(tk),
                prefix, runs);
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
      std::printf("   %-11s %s %6.2f ms   %s %6.2f ms\n", column,
                  ascending_first ? "ascending " : "descending", median(first),
                  ascending_first ? "descending" : "ascending ", median(second));
    }

    std::printf("3. A filter choice re-rendering every stored deal (median of %zu)\n", runs);
    for (const std::size_t stored : {deals.size(), prefix}) {
      engine.state.global_scan_results.assign(deals.begin(),
                                              deals.begin() + static_cast<std::ptrdiff_t>(stored));
      std::vector<double> ms;
      for (std::size_t run = 0; run < runs; ++run) {
        tk.call({sp::QUALITY, "set", run % 2 ? kr::scan::window::ALL : "Редкий"});
        const auto start = Clock::now();
        tk.call({"event", "generate", sp::QUALITY, "<<ComboboxSelected>>"});
        tk.call({"update", "idletasks"});
        ms.push_back(ms_since(start));
      }
      std::printf("   %5zu deals: %7.2f ms\n", stored, median(ms));
    }
    std::printf("dialogs shown: %zu\n", dialogs.shown().size());
  }
  std::filesystem::remove_all(root);
  std::fflush(stdout);
  std::_Exit(0);  // the main window's load threads are daemon threads: end without waiting for them
}
