// Prints figures for the sales-history window with 2,000 sales (needs an X display, e.g. Xvfb):
//   1. render + table fill (filters, rows, statistics line, 2,000 treeview rows), and a heading click;
//   2. one drawing of the price graph (167 points after thinning) at 1050 x 620;
//   3. one pointer move over the graph (nearest point, read-out of four items).
// Goals (each run, so judged on the max): render + fill at most 50 ms, a heading click at most 50 ms; a
// drawing at most 20 ms; a pointer move at most 2 ms. Exit status 1 when one is missed.
//
//   kr_bench_history [runs]     (default 30 runs of each)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "auction/client/api_client.hpp"
#include "bench_figures.hpp"
#include "core/dialogs.hpp"
#include "history/history_paths.hpp"
#include "history/history_window.hpp"
#include "net/https_client.hpp"
#include "support/fake/fake_service.hpp"
#include "support/fake/history_scripts.hpp"

using Clock = std::chrono::steady_clock;

namespace {

const char* const USAGE =
    "usage: kr_bench_history [runs]\n"
    "  Opens a sales-history window on the in-process fake service, downloads 2,000 sales and prints\n"
    "  min / median / max of: render + table fill, a heading click, a graph drawing and a pointer move,\n"
    "  each with its goal (on the max) and verdict.\n"
    "  runs: repetitions of each measurement (default 30). Needs an X display (DISPLAY).\n";

// The result is a double, so a step far shorter than a millisecond keeps its fraction.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
  std::vector<double> ms;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 30;
  if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
    std::fputs(USAGE, stdout);
    return argc == 2 ? 0 : 2;
  }
  if (argc == 2) {
    runs = std::atoi(argv[1]);
    if (runs < 1) {
      std::fputs(USAGE, stderr);
      return 2;
    }
  }
  int status = 0;
  try {
    kr::tk::Tk gui;
    kr::core::RecordingDialogs dialogs;
    kr::test::FakeService svc;
    kr::test::add_history_scripts(svc, static_cast<std::int64_t>(std::time(nullptr)));
    // Mixed artefact sales, so quality and upgrade cells are filled too.
    kr::core::Json sales = kr::test::long_sale_history("bench", 2000, std::time(nullptr), 30);
    for (std::size_t i = 0; i < sales.size(); ++i)
      if (i % 3 == 0)
        sales[i]["additional"] = {{"qlt", static_cast<int>(i % 6)}, {"ptn", static_cast<int>(i % 16)}};
    svc.set_sales("bench", sales);
    auto http = std::make_shared<kr::net::HttpsClient>(svc.ca_pem());
    auto client = std::make_shared<kr::auction::AuctionClient>(*http, svc.base_url());
    kr::history::ApiRequest api = [http, client](const std::string& e, const kr::core::Json& p) {
      return client->api_request(e, p);
    };
    auto catalogue = std::make_shared<kr::catalogue::CatalogueState>();
    catalogue->publish(kr::catalogue::Catalogue({{"bench", "Длинная история", "artefact"}}));

    gui.call({"wm", "withdraw", "."});
    kr::history::HistoryWindow h(gui, dialogs, 1, catalogue, "RU", api);
    gui.call({h.path(kr::history::paths::query_entry), "insert", 0, "Длинная"});
    gui.call({h.path(kr::history::paths::show_button), "invoke"});
    if (!gui.pump_until([&] { return !h.loading(); }, 30000) || h.state().rows.size() != 2000) {
      std::fprintf(stderr, "kr_bench_history: the download did not give 2,000 rows\n");
      return 1;
    }
    gui.pump_until([] { return false; }, 300);

    Figures render, sort, draw, motion;
    for (int i = 0; i < runs; ++i) {
      const auto start = Clock::now();
      h.render();
      gui.call({"update", "idletasks"});
      render.ms.push_back(ms_since(start));
    }
    const char* columns[] = {"unit", "quality", "amount", "date"};
    for (int i = 0; i < runs; ++i) {
      const auto start = Clock::now();
      h.sort_by(columns[i % 4]);
      gui.call({"update", "idletasks"});
      sort.ms.push_back(ms_since(start));
    }

    h.open_graph();
    kr::history::GraphWindow& g = *h.graphs().back();
    gui.pump_until([&] { return !g.coords().empty(); }, 5000);
    gui.pump_until([] { return false; }, 200);
    for (int i = 0; i < runs; ++i) {
      const auto start = Clock::now();
      g.draw();
      gui.call({"update", "idletasks"});
      draw.ms.push_back(ms_since(start));
    }
    const double left = g.coords().front().x, right = g.coords().back().x;
    for (int i = 0; i < runs * 10; ++i) {
      const double x = left + (right - left) * ((i * 37) % 101) / 100.0;
      const auto start = Clock::now();
      g.on_motion(x);
      gui.call({"update", "idletasks"});
      motion.ms.push_back(ms_since(start));
    }
    std::printf("sales: %zu rows, graph: %zu points on a %dx%d canvas\n", h.state().rows.size(),
                g.series().points.size(), static_cast<int>(gui.call({"winfo", "width", g.canvas()}).as_int()),
                static_cast<int>(gui.call({"winfo", "height", g.canvas()}).as_int()));
    kr::bench::Report report;
    report.figure("render + table fill", render.ms, "ms", kr::bench::max_at_most(50));
    report.figure("heading click (re-sort)", sort.ms, "ms", kr::bench::max_at_most(50));
    report.figure("graph draw", draw.ms, "ms", kr::bench::max_at_most(20));
    report.figure("pointer move", motion.ms, "ms", kr::bench::max_at_most(2));
    status = report.finish();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kr_bench_history: %s\n", e.what());
    return 1;
  }
  std::fflush(stdout);
  std::_Exit(status);
}
