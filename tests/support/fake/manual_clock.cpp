/*
 * Keeps a hand-moved time, the record of sleeps and the hook behind one mutex.
 */
#include "support/fake/manual_clock.hpp"

namespace kr::test {

double ManualClock::now() {
  std::lock_guard lock(lock_);
  return now_;
}

void ManualClock::sleep(double seconds) {
  std::function<void(double)> hook;
  double wake = 0;
  {
    std::lock_guard lock(lock_);
    sleeps_.push_back(seconds);
    hook = hook_;
    wake = now_ + (seconds > 0 ? seconds : 0);
  }
  // Called without the lock, so the hook may block or call advance(). If it advances 2 s during a
  // 5 s sleep from 1000, the clock ends at 1005.
  if (hook) hook(seconds);
  std::lock_guard lock(lock_);
  if (wake > now_) now_ = wake;
}

void ManualClock::advance(double seconds) {
  std::lock_guard lock(lock_);
  if (seconds > 0) now_ += seconds;
}

std::vector<double> ManualClock::sleeps() const {
  std::lock_guard lock(lock_);
  return sleeps_;
}

void ManualClock::set_sleep_hook(std::function<void(double)> hook) {
  std::lock_guard lock(lock_);
  hook_ = std::move(hook);
}

}  // namespace kr::test
