// kr_bench_pacing [seconds]: six threads call api_request against the in-process fake proxy over HTTPS with
// the real clock for about 10 s. The pacing rule is one request start every 0.18 s across all threads; what
// the server sees is what counts, so the figures are taken from the request arrivals at the fake server:
//   - the gaps between arrivals: the smallest one at least 0.18 s less 10 ms (the jitter of the loopback
//     connection and of the scheduling of the client's and the server's threads on a busy machine; a gap
//     the pacing slot grants is never below 0.18 s), and the mean gap over every 100 arrivals in a row (all
//     of them in a shorter run) at least 0.999 x 0.18 s: the same 10 ms at the two ends of 100 gaps cost
//     each at most 0.1 ms, so over that many the server sees the rule kept to 1/1000;
//   - the arrivals per second: at least 98 % of 1 / 0.18 (the pacing keeps up).
// The slot's own gaps, and the time from a slot to the request's arrival, are printed too.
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
#include "bench_figures.hpp"
#include "net/https_client.hpp"
#include "support/fake/fake_service.hpp"

namespace {

constexpr const char* USAGE =
    "usage: kr_bench_pacing [SECONDS]\n"
    "  SECONDS  how long six threads send requests (default 10, 1 to 3600)\n"
    "Prints the gaps between request arrivals at the server (min / median / max) and the arrivals per "
    "second,\n"
    "each with its goal and verdict; the exit status is 1 when a goal was missed.\n";

constexpr double INTERVAL = 0.18;
constexpr std::size_t RUN = 100;  // gaps whose mean is judged (all of them in a shorter run)

std::vector<double> gaps_of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::vector<double> gaps;
  for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
  return gaps;
}

// The mean gap of every `RUN` gaps in a row (of all of them when there are fewer).
std::vector<double> run_means(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::vector<double> means;
  if (times.size() < 2) return means;
  const std::size_t run = std::min(RUN, times.size() - 1);
  for (std::size_t i = run; i < times.size(); ++i) means.push_back((times[i] - times[i - run]) / run);
  return means;
}

double per_second(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times.size() < 2 ? 0 : static_cast<double>(times.size() - 1) / (times.back() - times.front());
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10.0;
  kr::bench::CommandLine line(argc, argv, USAGE);
  for (int n = 0; line.next(); ++n) {
    if (n > 0) line.refuse();
    line.positional("SECONDS", seconds, 1.0, 3600.0);
  }
  kr::test::FakeService service;  // stamps requests with the real steady clock
  kr::net::HttpsClient http(service.ca_pem());
  kr::auction::AuctionClient api(http, service.base_url());

  std::mutex lock;
  std::vector<double> granted;
  api.set_request_observer([&](double t) {
    std::lock_guard l(lock);
    granted.push_back(t);
  });

  std::atomic<bool> stop = false;
  std::atomic<int> failures = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < 6; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; !stop; ++i) {
        try {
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
  std::printf("threads: 6, duration: %.1f s, requests: %zu granted, %zu arrived, failures: %d\n", seconds,
              granted.size(), seen.size(), failures.load());
  kr::bench::Report report;
  report.figure("failed requests", {double(failures.load())}, "", kr::bench::max_at_most(0));
  report.figure("gap between arrivals", gaps_of(seen), "s", kr::bench::min_at_least(INTERVAL - 0.010));
  report.figure("mean gap of " + std::to_string(std::min(RUN, seen.size() - 1)) + " gaps in a row",
                run_means(seen), "s", kr::bench::min_at_least(0.999 * INTERVAL));
  const double rate = per_second(seen);
  report.figure("arrivals per second", {rate}, "/s", kr::bench::min_at_least(0.98 / INTERVAL));
  report.figure("gap between slot grants (client)", gaps_of(granted), "s", kr::bench::min_at_least(INTERVAL));
  // What separates the two: the time from a slot to the request's arrival (the first one on a new
  // connection waits for its TLS handshake, so the gap after it is short by that much).
  std::sort(granted.begin(), granted.end());
  std::sort(seen.begin(), seen.end());
  if (granted.size() == seen.size()) {
    std::vector<double> delays;
    for (std::size_t i = 0; i < seen.size(); ++i) delays.push_back((seen[i] - granted[i]) * 1000);
    report.figure("slot grant to arrival", delays, "ms");
  }
  return report.finish();
}
