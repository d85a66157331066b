// kr_bench_scan [--items N] [--latencies 0,50,300,1500] [--scans K] [--artefacts PERCENT]
//
// Scans N generated catalogue items (ordinary items and artefacts mixed) with the real engine: the pool of
// six over the real auction client and pacing, against the in-process fake proxy over HTTPS with the real
// clock, once per answer latency (milliseconds), then K scans in a row at the first latency for memory.
// The pacing figures are taken where they can fail: at the fake server, from the request arrivals and the
// requests it is answering at once. Goals, each printed with its verdict:
//   - gap between arrivals: min >= 0.17 s (0.18 s less 10 ms for the jitter of the loopback connection and
//     of the scheduling of the client's and the server's threads on a busy machine), and the mean gap over
//     every 100 gaps in a row >= 0.999 x 0.18 s (the same 10 ms at the two ends of 100 gaps cost each at
//     most 0.1 ms, so over that many the server sees the rule kept to 1/1000);
//   - requests the server is answering at once, counted at each arrival: max <= 6 (the pool's workers);
//   - efficiency = (requests - 1) x 0.18 s / wall time >= 0.98 while latency <= 300 ms;
//   - resident memory flat over the scans in a row: the last at most 4 MiB above the first;
//   - engine step: the longest single call the GUI thread makes into the engine (start, each posted
//     callback) with a stand-in window and no Tk: max <= 16 ms. The real scanner window's cost per arrival
//     is kr_bench_scan_table's figure.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "auction/client/api_client.hpp"
#include "bench_figures.hpp"
#include "net/https_client.hpp"
#include "platform/memory.hpp"
#include "scan/engine/global_scan.hpp"
#include "scan/scan_seams.hpp"
#include "support/fake/fake_service.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace kr;
using Clock = std::chrono::steady_clock;

// Runs whole global scans with the real engine, client and pacing against the fake service and
// prints one line of figures for each. Options holds the values of the command line, which main
// checks before it builds a single Bench. That Bench keeps the service, client, engine and window
// for all the scans and resets its start times and peak before each one. During a scan the calling
// thread plays the GUI thread and runs the callbacks posted to gui_, while the pool's threads
// report starts and requests in flight through a mutex and atomics.
struct Options {
  int items = 1000;
  std::vector<int> latencies = {0, 50, 300, 1500};
  int scans = 3;
  int artefact_percent = 20;
};

void usage() {
  std::puts(
      "usage: kr_bench_scan [--items N] [--latencies MS,MS,...] [--scans K] [--artefacts PERCENT]\n"
      "  --items N        generated catalogue items per scan (default 1000)\n"
      "  --latencies L    fake proxy answer latencies in ms, one scan each (default 0,50,300,1500)\n"
      "  --scans K        scans in a row at the first latency, for memory (default 3)\n"
      "  --artefacts P    share of artefacts in the catalogue, per cent (default 20)\n"
      "Goals (at the fake server): gap between arrivals min >= 0.17 s, mean of 100 in a row >= 0.999 x 0.18 "
      "s,\n"
      "in flight at the server <= 6; efficiency >= 0.98 while latency <= 300 ms; memory of the scans in a\n"
      "row within 4 MiB; engine step (stand-in window, no Tk) max <= 16 ms. Exit status 1 when one is "
      "missed.");
}

long rss_kib() {
  return static_cast<long>(kr::platform::resident_memory().now / 1024);
}

constexpr double INTERVAL = 0.18;
constexpr std::size_t RUN = 100;  // gaps whose mean is judged (all of them in a shorter scan)

struct Figures {
  std::size_t requests = 0;
  double wall = 0, efficiency = 0;
  std::vector<double> arrival_gaps, run_means, in_flight, engine_steps_ms;
  std::size_t checked = 0, deals = 0;
};

class Bench {
 public:
  explicit Bench(const Options& o) : options_(o) {
    std::vector<catalogue::ItemRecord> records;
    test::FakeServiceOptions fo;
    for (int i = 0; i < o.items; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "i%05d", i);
      const bool art = (i % 100) < o.artefact_percent;
      records.push_back(
          {id, std::string(art ? "Артефакт " : "Предмет ") + id, art ? "artefact/x" : "weapon/x"});
      if (art) fo.artefacts.insert(id);
    }
    fo.max_records = 1000;
    service_ = std::make_unique<test::FakeService>(std::move(fo));
    // The proxy with the bench's latency, counting the requests it is answering at once.
    service_->add_route("POST", "/stalzone/proxy", [this](const test::RecordedRequest& r) {
      const int now = ++answering_;
      {
        std::lock_guard l(lock_);
        arrivals_.push_back(r.time);
        in_flight_at_arrival_.push_back(now);
      }
      struct Leave {
        std::atomic<int>& n;
        ~Leave() { --n; }
      } leave{answering_};
      const double latency = latency_.load();
      if (latency > 0) std::this_thread::sleep_for(std::chrono::duration<double>(latency));
      return service_->proxy_answer(r);
    });
    http_ = std::make_unique<net::HttpsClient>(service_->ca_pem());
    api_ = std::make_unique<auction::AuctionClient>(*http_, service_->base_url());
    catalogue_->publish(catalogue::Catalogue(std::move(records)));
    facts_ = std::make_unique<auction::AuctionFacts>(
        auction::AuctionFactsPaths{dir_.path() / "tradeability_cache.json", dir_.path() / "market_items.json",
                                   dir_.path() / "auction_errors.json"});

    scan::engine::GlobalScanSetup s;
    s.gui = gui_;
    s.catalogue = catalogue_;
    s.evaluation.region = "RU";
    s.evaluation.api_request = [this](const std::string& e, const core::Json& p) {
      return api_->api_request(e, p);
    };
    s.facts = facts_.get();
    s.snapshots_file = dir_.path() / "market_snapshots.jsonl";
    s.errors_file = dir_.path() / "auction_errors.json";
    engine_ = std::make_unique<scan::engine::GlobalScan>(std::move(s));
    window_ = std::make_unique<scan::engine::testing::FakeWindow>(engine_->state);
    window_->settings = {"20%", "0", "0", false};
    engine_->attach_window(window_.get());
    engine_->global_filter_select_all();
  }

  Figures scan(int latency_ms) {
    latency_ = latency_ms / 1000.0;
    {
      std::lock_guard l(lock_);
      arrivals_.clear();
      in_flight_at_arrival_.clear();
    }
    Figures f;
    const auto t0 = Clock::now();
    auto step = [&](auto&& fn) {
      const auto a = Clock::now();
      fn();
      f.engine_steps_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    };
    step([&] { engine_->start_global_scan(); });
    // The GUI loop: run the posted callbacks one by one, timing each.
    while (engine_->state.global_scan_running) {
      double ms = 0;
      if (gui_->run_one(std::chrono::milliseconds(100), &ms)) f.engine_steps_ms.push_back(ms);
    }
    f.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::vector<double> arrivals;
    {
      std::lock_guard l(lock_);
      arrivals = arrivals_;
      for (int n : in_flight_at_arrival_) f.in_flight.push_back(n);
    }
    std::sort(arrivals.begin(), arrivals.end());
    f.requests = arrivals.size();
    for (std::size_t i = 1; i < arrivals.size(); ++i) f.arrival_gaps.push_back(arrivals[i] - arrivals[i - 1]);
    const std::size_t run = std::min(RUN, arrivals.size() > 1 ? arrivals.size() - 1 : 1);
    for (std::size_t i = run; i < arrivals.size(); ++i)
      f.run_means.push_back((arrivals[i] - arrivals[i - run]) / run);
    f.efficiency = f.requests > 1 ? (f.requests - 1) * INTERVAL / f.wall : 0;
    f.checked = window_->progress.empty() ? 0 : window_->progress.back().current;
    f.deals = engine_->state.global_scan_results.size();
    return f;
  }

 private:
  Options options_;
  testing_files::TempFolder dir_;
  std::unique_ptr<test::FakeService> service_;
  std::unique_ptr<net::HttpsClient> http_;
  std::unique_ptr<auction::AuctionClient> api_;
  std::shared_ptr<catalogue::CatalogueState> catalogue_ = std::make_shared<catalogue::CatalogueState>();
  std::unique_ptr<auction::AuctionFacts> facts_;
  std::shared_ptr<scan::engine::testing::ManualGui> gui_ =
      std::make_shared<scan::engine::testing::ManualGui>();
  std::unique_ptr<scan::engine::GlobalScan> engine_;
  std::unique_ptr<scan::engine::testing::FakeWindow> window_;
  std::mutex lock_;  // the two lists below
  std::vector<double> arrivals_;
  std::vector<int> in_flight_at_arrival_;
  std::atomic<int> answering_{0};
  std::atomic<double> latency_{0};
};

void print(kr::bench::Report& report, const std::string& label, int latency, const Figures& f, long rss) {
  std::printf("%s, latency %d ms: %zu requests, wall %.1f s, checked %zu, deals %zu, rss %ld KiB\n",
              label.c_str(), latency, f.requests, f.wall, f.checked, f.deals, rss);
  report.figure("  gap between arrivals", f.arrival_gaps, "s", kr::bench::min_at_least(INTERVAL - 0.010));
  report.figure(
      "  mean gap of " + std::to_string(std::min<std::size_t>(RUN, f.arrival_gaps.size())) + " gaps in a row",
      f.run_means, "s", kr::bench::min_at_least(0.999 * INTERVAL));
  report.figure("  in flight at the server", f.in_flight, "", kr::bench::max_at_most(6));
  if (latency <= 300)
    report.figure("  efficiency", {f.efficiency}, "", kr::bench::min_at_least(0.98));
  else
    report.figure("  efficiency (no goal above 300 ms)", {f.efficiency}, "");
  report.figure("  engine step (stand-in window, no Tk)", f.engine_steps_ms, "ms",
                kr::bench::max_at_most(16));
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else if (a == "--items") {
      o.items = std::atoi(value().c_str());
    } else if (a == "--scans") {
      o.scans = std::atoi(value().c_str());
    } else if (a == "--artefacts") {
      o.artefact_percent = std::atoi(value().c_str());
    } else if (a == "--latencies") {
      o.latencies.clear();
      std::stringstream ss(value());
      for (std::string part; std::getline(ss, part, ',');) o.latencies.push_back(std::atoi(part.c_str()));
    } else {
      usage();
      return 2;
    }
  }
  if (o.items <= 0 || o.latencies.empty()) {
    usage();
    return 2;
  }
  std::printf("items %d (%d %% artefacts), pool 6, interval 0.18 s (target %.3f starts/s)\n", o.items,
              o.artefact_percent, 1 / 0.18);
  Bench bench(o);
  kr::bench::Report report;
  for (int latency : o.latencies) print(report, "scan", latency, bench.scan(latency), rss_kib());
  std::vector<double> repeat_mib;
  for (int k = 0; k < o.scans; ++k) {
    const Figures f = bench.scan(o.latencies[0]);
    const long rss = rss_kib();
    print(report, "scan in a row " + std::to_string(k + 1), o.latencies[0], f, rss);
    repeat_mib.push_back(rss / 1024.0);
  }
  if (repeat_mib.size() > 1)
    report.figure("resident memory growth over the scans in a row", {repeat_mib.back() - repeat_mib.front()},
                  "MiB", kr::bench::max_at_most(4));
  return report.finish();
}
