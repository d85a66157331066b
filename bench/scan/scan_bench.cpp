// kr_bench_scan [--items N] [--latencies 0,50,300,1500] [--scans K] [--artefacts PERCENT]
//
// Scans N generated catalogue items (ordinary items and artefacts mixed) with the real engine: the pool of
// six over the real auction client and pacing, against the in-process fake proxy over HTTPS with the real
// clock, once per answer latency (milliseconds), then K scans in a row at the first latency for memory.
// Prints per scan: request starts per second (target 1 / 0.18 = 5.556), the smallest and median gap
// between starts (at least 0.18 s), wall time, peak requests in flight (at most 6), efficiency =
// (requests - 1) x 0.18 s / wall time (target 0.98 while latency <= 300 ms), the resident memory after the
// scan, and the longest single step of the GUI thread (start, each callback, completion; target 16 ms).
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
#include <vector>

#include "auction/client/api_client.hpp"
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
      "Targets: starts/s >= 0.99 x 5.556, smallest gap >= 0.18 s, in flight <= 6, efficiency >= 0.98 while\n"
      "latency <= 300 ms, memory flat over the scans in a row, GUI-thread step <= 16 ms.");
}

long rss_kib() {
  return static_cast<long>(kr::platform::resident_memory().now / 1024);
}

// Figures of one scan. start_ms is also a candidate for longest_gui_ms, because the start runs on
// the GUI thread. With fewer than two requests the gaps, the rate and the efficiency stay 0.
struct Figures {
  std::size_t requests = 0;
  double start_ms = 0;  // start_global_scan alone
  double per_second = 0, smallest_gap = 0, median_gap = 0, wall = 0, efficiency = 0, longest_gui_ms = 0;
  int peak_in_flight = 0;
  std::size_t checked = 0, deals = 0, errors = 0;
};

class Bench {
 public:
  // Builds the parts in the order they depend on each other: the client needs the service's
  // certificate and address, the engine needs the facts and the request function, and the window
  // needs the engine's state.
  explicit Bench(const Options& o) : options_(o) {
    std::vector<catalogue::ItemRecord> records;
    test::FakeServiceOptions fo;
    for (int i = 0; i < o.items; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "i%05d", i);
      // The first artefact_percent items of each hundred are artefacts: with 20 these are 0 to 19,
      // 100 to 119 and so on. The share is exact for whole hundreds; 50 items would hold 20
      // artefacts, which is 40 %.
      const bool art = (i % 100) < o.artefact_percent;
      records.push_back(
          {id, std::string(art ? "Артефакт " : "Предмет ") + id, art ? "artefact/x" : "weapon/x"});
      // The service gets the same ids, so its answers agree with the categories in the catalogue.
      if (art) fo.artefacts.insert(id);
    }
    fo.max_records = 1000;
    service_ = std::make_unique<test::FakeService>(std::move(fo));
    http_ = std::make_unique<net::HttpsClient>(service_->ca_pem());
    api_ = std::make_unique<auction::AuctionClient>(*http_, service_->base_url());
    // Requests start on several threads, so the list is written under the lock.
    api_->set_request_observer([this](double t) {
      std::lock_guard l(lock_);
      starts_.push_back(t);
    });
    catalogue_->publish(catalogue::Catalogue(std::move(records)));
    facts_ = std::make_unique<auction::AuctionFacts>(
        auction::AuctionFactsPaths{dir_.path() / "tradeability_cache.json", dir_.path() / "market_items.json",
                                   dir_.path() / "auction_errors.json"});

    scan::engine::GlobalScanSetup s;
    s.gui = gui_;
    s.catalogue = catalogue_;
    s.evaluation.region = "RU";
    // Wraps the client's call to count the requests in flight. The count goes up before the client
    // is entered, so a request still waiting for its pacing slot is included.
    s.evaluation.api_request = [this](const std::string& e, const core::Json& p) {
      const int now = ++in_flight_;
      // Raises peak_ to now without a lock. A failed exchange reloads peak, and the loop ends once
      // the stored value is high enough: with now at 4 and peak at 2, another thread may store 5
      // first, and then nothing is left to do.
      for (int peak = peak_.load(); now > peak && !peak_.compare_exchange_weak(peak, now);) {
      }
      // The destructor takes the count back on a normal return and also when api_request throws;
      // otherwise one failed request would raise all later peaks.
      struct Leave {
        std::atomic<int>& n;
        ~Leave() { --n; }
      } leave{in_flight_};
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
    // The option is in milliseconds and the service takes seconds: 300 becomes 0.3.
    service_->set_latency(latency_ms / 1000.0);
    {
      std::lock_guard l(lock_);
      starts_.clear();
    }
    // The peak starts afresh for each scan. in_flight_ needs no reset, since each call takes back
    // its own count.
    peak_ = 0;
    Figures f;
    const auto t0 = Clock::now();
    double longest = 0;
    // Times one piece of GUI-thread work and keeps the longest so far.
    auto step = [&](auto&& fn) {
      const auto a = Clock::now();
      fn();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    };
    step([&] { engine_->start_global_scan(); });
    // So far the start is the one step timed, so longest is its duration; the loop below may raise
    // it.
    f.start_ms = longest;
    // The GUI loop: run the posted callbacks one by one, timing each.
    while (engine_->state.global_scan_running) {
      double ms = 0;
      // Waits up to 100 ms for a callback and then looks at the running flag again. What counts is
      // the callback's own time in ms, not the waiting.
      if (gui_->run_one(std::chrono::milliseconds(100), &ms)) longest = std::max(longest, ms);
    }
    f.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    f.longest_gui_ms = longest;
    std::vector<double> s;
    {
      std::lock_guard l(lock_);
      // Copies the times under the lock, so the sorting below works on a list that no other thread
      // touches.
      s = starts_;
    }
    std::sort(s.begin(), s.end());
    f.requests = s.size();
    std::vector<double> gaps;
    for (std::size_t i = 1; i < s.size(); ++i) gaps.push_back(s[i] - s[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.empty()) {
      f.smallest_gap = gaps.front();
      f.median_gap = gaps[gaps.size() / 2];
      // n starts enclose n - 1 gaps, so the rate is the number of gaps over the time from the
      // first start to the last.
      f.per_second = static_cast<double>(gaps.size()) / (s.back() - s.front());
    }
    // Compares the shortest time the pacing allows with the time taken: 1001 requests need at
    // least 1000 x 0.18 = 180 s, so a wall time of 183.7 s gives 0.98. The wall time also covers
    // the wait for the last answers.
    f.efficiency = f.requests > 1 ? (f.requests - 1) * 0.18 / f.wall : 0;
    f.peak_in_flight = peak_.load();
    // Taken from the last progress report that reached the window, or 0 if there was none.
    f.checked = window_->progress.empty() ? 0 : window_->progress.back().current;
    f.deals = engine_->state.global_scan_results.size();
    return f;
  }

 private:
  Options options_;
  // Members are destroyed in reverse order, so the folder outlasts facts_ and engine_, which were
  // given paths inside it, and service_ outlasts the client that calls it.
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
  std::mutex lock_;
  std::vector<double> starts_;
  std::atomic<int> in_flight_{0}, peak_{0};
};

void print(const char* label, int latency, const Figures& f, long rss) {
  std::printf(
      "%-8s %5d ms | %5zu req | %6.3f starts/s | gap min %.4f med %.4f s | wall %7.1f s | in flight %d |"
      " eff %.3f | checked %zu deals %zu | rss %ld KiB | gui step max %.2f ms (start %.2f ms)\n",
      label, latency, f.requests, f.per_second, f.smallest_gap, f.median_gap, f.wall, f.peak_in_flight,
      f.efficiency, f.checked, f.deals, rss, f.longest_gui_ms, f.start_ms);
  // A scan can take minutes, so the line is flushed at once and also shows up promptly in a pipe
  // or a file.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Returns the argument after the option and moves i onto it, so the loop does not read the
    // value as an option. If there is none, the program ends with status 2.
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
      // The given list replaces the default latencies instead of adding to them.
      o.latencies.clear();
      std::stringstream ss(value());
      for (std::string part; std::getline(ss, part, ',');) o.latencies.push_back(std::atoi(part.c_str()));
    } else {
      usage();
      return 2;
    }
  }
  // At least one latency is required, because the repeated scans below use the first one.
  if (o.items <= 0 || o.latencies.empty()) {
    usage();
    return 2;
  }
  std::printf("items %d (%d %% artefacts), pool 6, interval 0.18 s (target %.3f starts/s)\n", o.items,
              o.artefact_percent, 1 / 0.18);
  Bench bench(o);
  for (int latency : o.latencies) print("latency", latency, bench.scan(latency), rss_kib());
  // The repeats use the same Bench as the scans above. With the defaults this makes seven scans in
  // all: one for each of four latencies, then three more at 0 ms.
  for (int k = 0; k < o.scans; ++k)
    print(("repeat" + std::to_string(k + 1)).c_str(), o.latencies[0], bench.scan(o.latencies[0]), rss_kib());
  return 0;
}
