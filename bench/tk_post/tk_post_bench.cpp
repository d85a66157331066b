// Prints figures for posting to the GUI thread (needs an X display, e.g. Xvfb):
// throughput from six threads, latency from a worker's post to its callback, and the resident memory
// (on Windows the working set) before and after 2,000 short worker threads that each post. The same program
// measures the pipe wake-up on Linux and the message-window wake-up on Windows (under wine here).
// Goals: throughput at least 1 M posts/s in every round (a post must cost the program nothing: its busiest
// poster, a scan, posts a few times a second); the wake-up at most 1 ms at the median and at most 16 ms
// (one frame) at the max; resident memory at most 1 MiB higher after the 2,000 threads (flat). Each figure
// with min / median / max, its goal and verdict; exit status 1 when one is missed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_args.hpp"
#include "bench_figures.hpp"
#include "platform/memory.hpp"
#include "tk/tk.hpp"

using Clock = std::chrono::steady_clock;

namespace {

long resident_kib() {
  return static_cast<long>(kr::platform::resident_memory().now / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  kr::bench::CommandLine line(argc, argv,
                              "usage: kr_bench_tk_post (no arguments)\n"
                              "Needs an X display. Prints the posting throughput, wake-up latency and memory "
                              "over many short worker threads, each with its goal and verdict.\n");
  if (line.next()) line.refuse();
  kr::tk::Tk tk;

  kr::bench::Report report;
  {  // throughput, in five rounds
    constexpr int THREADS = 6, PER_THREAD = 100000, ROUNDS = 5;
    std::vector<double> millions;
    for (int round = 0; round < ROUNDS; ++round) {
      long received = 0;
      std::vector<std::thread> workers;
      const auto start = Clock::now();
      for (int t = 0; t < THREADS; ++t)
        workers.emplace_back([&] {
          for (int i = 0; i < PER_THREAD; ++i) tk.post([&] { ++received; });
        });
      tk.pump_until([&] { return received == long(THREADS) * PER_THREAD; }, 60000);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      for (auto& w : workers) w.join();
      millions.push_back(received / seconds / 1e6);
    }
    report.figure("throughput, 6 threads x 100,000 posts", millions, "M/s", kr::bench::min_at_least(1));
  }

  {  // latency of one post from an idle worker to the GUI thread
    std::vector<double> micros;
    for (int i = 0; i < 500; ++i) {
      std::atomic<bool> done{false};
      Clock::time_point sent;
      std::thread worker([&] {
        sent = Clock::now();
        tk.post([&] {
          micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
          done = true;
        });
      });
      while (!done) tk.do_one_event(true);
      worker.join();
    }
    std::vector<double> ms;
    for (double us : micros) ms.push_back(us / 1000);
    report.figure("wake-up (main loop waiting)", ms, "ms", kr::bench::median_at_most(1));
    report.figure("wake-up (main loop waiting)", ms, "ms", kr::bench::max_at_most(16));
  }

  {  // memory over many short threads started with start_worker
    const long before = resident_kib();
    constexpr int THREADS = 2000;
    std::atomic<int> finished{0};
    long ran = 0;
    for (int t = 0; t < THREADS; ++t) {
      kr::tk::start_worker([&] {
        for (int i = 0; i < 10; ++i) tk.post([&] { ++ran; });
        ++finished;
      });
      if (t % 50 == 49) tk.pump_until([&] { return finished == t + 1; }, 10000);
    }
    tk.pump_until([&] { return ran == THREADS * 10L; }, 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long after = resident_kib();
    std::printf("memory: %ld KiB before, %ld KiB after %d short worker threads (%ld posts run)\n", before,
                after, THREADS, ran);
    report.figure("memory growth over 2,000 short threads", {(after - before) / 1024.0}, "MiB",
                  kr::bench::max_at_most(1));
  }
  const int status = report.finish();
  std::fflush(stdout);
  std::_Exit(status);
}
