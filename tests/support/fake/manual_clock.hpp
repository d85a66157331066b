// A clock for tests: time stands still until a sleep or advance() moves it, so back-off series of many
// seconds run at once. A sleep of s seconds begun at time t returns at once with the clock at t + s or later
// (sleeps of several threads overlap as real ones do). Every sleep is recorded; an optional hook runs at the
// start of each sleep, on the sleeping thread, so a test can hold one thread inside its sleep. Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "core/clock.hpp"

namespace kr::test {

class ManualClock final : public core::Clock {
 public:
  explicit ManualClock(double start = 1000.0) : now_(start) {}

  double now() override;
  // Records `seconds`, runs the hook, then moves the clock to (time at the call + seconds) unless it is past.
  void sleep(double seconds) override;

  void advance(double seconds);
  std::vector<double> sleeps() const;
  // Runs at the start of every later sleep, with the requested seconds; may block.
  void set_sleep_hook(std::function<void(double seconds)> hook);

 private:
  mutable std::mutex lock_;
  double now_;
  std::vector<double> sleeps_;
  std::function<void(double)> hook_;
};

}  // namespace kr::test
