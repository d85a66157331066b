// kr_bench_pacing [seconds]: six threads call api_request against the in-process fake proxy over HTTPS with
// the real clock for about 10 s, and print the request starts per second (target 1 / 0.18 = 5.556 within 2 %)
// and the smallest gap between two starts (must be at least 0.18 s), as granted by the pacing slot and as
// seen by the server.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "auction/client/api_client.hpp"
#include "auction/client/endpoints.hpp"
#include "bench_args.hpp"
#include "net/https_client.hpp"
#include "support/fake/fake_service.hpp"

namespace {

// Checks the pacing of one AuctionClient shared by six threads that send requests back to back. An
// observer in the client collects the time at which each start is granted, the fake service stamps
// the arrivals, and figures() turns both lists into a rate and a smallest gap. The threads are
// joined before either list is read. The verdict rests on the granted times and the failure count;
// the arrivals are printed for comparison.
constexpr const char* kUsage =
    "usage: kr_bench_pacing [SECONDS]\n"
    "  SECONDS  how long six threads send requests (default 10, 1 to 3600)\n"
    "Prints the request starts per second and the smallest gap between two starts, and PASS or FAIL.\n";

struct Figures {
  double per_second = 0;
  double smallest_gap = 0;
};

// Sorts its own copy, as threads may add their times out of order. n starts enclose n - 1 gaps: 0,
// 0.18 and 0.36 s give 2 / 0.36 = 5.556 per second. Fewer than two starts leave both figures at 0,
// which fails the gap check in main.
Figures figures(std::vector<double> starts) {
  std::sort(starts.begin(), starts.end());
  Figures f;
  if (starts.size() < 2) return f;
  f.per_second = static_cast<double>(starts.size() - 1) / (starts.back() - starts.front());
  f.smallest_gap = 1e9;
  for (std::size_t i = 1; i < starts.size(); ++i)
    f.smallest_gap = std::min(f.smallest_gap, starts[i] - starts[i - 1]);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10.0;
  kr::bench::CommandLine line(argc, argv, kUsage);
  for (int n = 0; line.next(); ++n) {
    if (n > 0) line.refuse();
    line.positional("SECONDS", seconds, 1.0, 3600.0);
  }
  kr::test::FakeService service;  // stamps requests with the real steady clock
  kr::net::HttpsClient http(service.ca_pem());
  kr::auction::AuctionClient api(http, service.base_url());

  std::mutex lock;
  std::vector<double> granted;
  // The observer is called while the six threads send requests, so the list needs the lock. After
  // the join main reads it without one.
  api.set_request_observer([&](double t) {
    std::lock_guard l(lock);
    granted.push_back(t);
  });

  std::atomic<bool> stop = false;
  std::atomic<int> failures = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < 6; ++w)
    workers.emplace_back([&, w] {
      // The flag is looked at between requests, so each thread still finishes the one it has
      // begun.
      for (int i = 0; !stop; ++i) {
        // An exception that left the thread function would end the whole program, so a failed
        // request is counted and the thread goes on.
        try {
          // Each thread has 50 ids of its own. As 50 is even, an id keeps to one endpoint:
          // "item2-7" comes up for odd i and asks for the history.
          const std::string id = "item" + std::to_string(w) + "-" + std::to_string(i % 50);
          api.api_request(
              i % 2 ? kr::auction::history_endpoint("RU", id) : kr::auction::lots_endpoint("RU", id),
              kr::core::Json{{"limit", 200}, {"offset", 0}});
        } catch (const std::exception& e) {
          ++failures;
          std::fprintf(stderr, "request failed: %s\n", e.what());
        }
      }
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : workers) t.join();

  std::vector<double> seen;
  for (const auto& r : service.requests()) seen.push_back(r.time);
  const Figures g = figures(granted);
  const Figures s = figures(seen);
  const double target = 1.0 / 0.18;
  std::printf("threads: 6, duration: %.1f s, requests: %zu, failures: %d\n", seconds, granted.size(),
              failures.load());
  std::printf("slot starts:    %.3f /s (target %.3f, %+.2f %%), smallest gap %.4f s (>= 0.18: %s)\n",
              g.per_second, target, (g.per_second / target - 1) * 100, g.smallest_gap,
              g.smallest_gap >= 0.18 ? "yes" : "NO");
  std::printf("server arrivals: %.3f /s (%+.2f %%), smallest gap %.4f s\n", s.per_second,
              (s.per_second / target - 1) * 100, s.smallest_gap);
  // 2 % either side of the target allows 5.444 to 5.667 starts per second.
  const bool ok = failures == 0 && g.smallest_gap >= 0.18 && std::abs(g.per_second / target - 1) <= 0.02;
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
