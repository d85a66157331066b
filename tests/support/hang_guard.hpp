// Ends the test process when a read or write hangs, instead of stalling the suite: while a guard is alive
// and its time runs out, a watchdog thread says so on standard error and exits with status 3. Like alarm(2)
// (and on every system): a newer guard replaces the time of an older one, and the end of any guard ends the
// watch. A child made by fork has no watchdog.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace kr::testing_files {

class HangGuard {
 public:
  explicit HangGuard(unsigned seconds = 20) { watchdog().arm(seconds); }
  ~HangGuard() { watchdog().arm(std::nullopt); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  class Watchdog {
   public:
    Watchdog() : thread_([this] { watch(); }) {}
    // Lives as long as the process: the thread is never joined.
    void arm(std::optional<unsigned> seconds) {
      {
        const std::lock_guard lock(mutex_);
        seconds_ = seconds;
        if (seconds) deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(*seconds);
      }
      changed_.notify_all();
    }

   private:
    void watch() {
      std::unique_lock lock(mutex_);
      for (;;) {
        if (!seconds_) {
          changed_.wait(lock);
          continue;
        }
        if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && seconds_ &&
            std::chrono::steady_clock::now() >= deadline_) {
          std::fprintf(stderr, "a read or write hung for %u s: the test program ends\n", *seconds_);
          std::fflush(stderr);
          std::_Exit(3);
        }
      }
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<unsigned> seconds_;
    std::chrono::steady_clock::time_point deadline_;
    std::thread thread_;
  };
  static Watchdog& watchdog() {
    static Watchdog* const dog = new Watchdog();  // never destroyed: its thread runs to the process's end
    return *dog;
  }
};

}  // namespace kr::testing_files
