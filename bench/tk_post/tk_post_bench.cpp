// Prints figures for posting to the GUI thread (needs an X display, e.g. Xvfb):
// throughput from six threads, latency from a worker's post to its callback, and the resident memory
// (on Windows the working set) before and after 2,000 short worker threads that each post. The same program
// measures the pipe wake-up on Linux and the message-window wake-up on Windows (under wine here).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_args.hpp"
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
                              "over many short worker threads.\n");
  if (line.next()) line.refuse();
  kr::tk::Tk tk;

  {  // throughput
    constexpr int threads = 6, per_thread = 200000;
    long received = 0;
    std::vector<std::thread> workers;
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&] {
        for (int i = 0; i < per_thread; ++i) tk.post([&] { ++received; });
      });
    tk.pump_until([&] { return received == long(threads) * per_thread; }, 60000);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& w : workers) w.join();
    std::printf("throughput: %d threads x %d posts in %.3f s = %.2f M posts/s\n", threads, per_thread,
                seconds, received / seconds / 1e6);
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
    std::sort(micros.begin(), micros.end());
    std::printf("latency (main loop waiting): median %.0f us, p95 %.0f us, max %.0f us\n",
                micros[micros.size() / 2], micros[micros.size() * 95 / 100], micros.back());
  }

  {  // memory over many short threads started with start_worker
    const long before = resident_kib();
    constexpr int threads = 2000;
    std::atomic<int> finished{0};
    long ran = 0;
    for (int t = 0; t < threads; ++t) {
      kr::tk::start_worker([&] {
        for (int i = 0; i < 10; ++i) tk.post([&] { ++ran; });
        ++finished;
      });
      if (t % 50 == 49) tk.pump_until([&] { return finished == t + 1; }, 10000);
    }
    tk.pump_until([&] { return ran == threads * 10L; }, 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::printf("memory: %ld KiB before, %ld KiB after %d short worker threads (%ld posts run)\n", before,
                resident_kib(), threads, ran);
  }
  std::fflush(stdout);
  std::_Exit(0);
}
