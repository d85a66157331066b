// Ends the test process when a read or write hangs, instead of stalling the suite: while a guard is alive
// and its time runs out, the process says so on standard error and exits with status 3. Like alarm(2), which
// it is on POSIX systems (elsewhere a watchdog thread): a newer guard replaces the time of an older one, and
// the end of any guard ends the watch. A child made by fork has no watchdog. On POSIX no thread is started,
// so a test that forks while guarded forks a process of one thread, whose child may start threads of its
// own (ThreadSanitizer refuses a child that reuses a thread of its parent's).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>

#include <cstring>
#endif

namespace kr::testing_files {

#ifndef _WIN32
class HangGuard {
 public:
  explicit HangGuard(unsigned seconds = 20) {
    seconds_ = seconds;
    struct sigaction action {};
    action.sa_handler = &HangGuard::ring;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(seconds);
  }
  ~HangGuard() { ::alarm(0); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  // Only async-signal-safe calls: write and _exit.
  static void ring(int) {
    char text[80] = "a read or write hung for ";
    std::size_t n = std::strlen(text);
    char digits[12];
    int d = 0;
    for (unsigned v = seconds_; d == 0 || v > 0; v /= 10) digits[d++] = char('0' + v % 10);
    while (d > 0) text[n++] = digits[--d];
    const char tail[] = " s: the test program ends\n";
    std::memcpy(text + n, tail, sizeof tail - 1);
    n += sizeof tail - 1;
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, n);
    ::_exit(3);
  }
  static inline volatile sig_atomic_t seconds_ = 0;
};
#else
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
#endif

}  // namespace kr::testing_files
