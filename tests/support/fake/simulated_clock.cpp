/*
 * Lets several threads share a simulated time that jumps to the earliest wake time once as many
 * threads sleep as there are participants. A watchdog thread makes the same jump when nothing has
 * happened for a grace period, so a participant busy elsewhere cannot stall the rest.
 */
#include "support/fake/simulated_clock.hpp"

#include <algorithm>

namespace kr::test {

SimulatedClock::SimulatedClock(double start, int participants, std::chrono::milliseconds grace)
    : now_(start), participants_(participants), grace_(grace), watchdog_([this] { watchdog(); }) {}

SimulatedClock::~SimulatedClock() {
  {
    std::lock_guard l(lock_);
    ending_ = true;
  }
  changed_.notify_all();
  watchdog_.join();
}

double SimulatedClock::now() {
  std::lock_guard l(lock_);
  return now_;
}

void SimulatedClock::advance_locked() {
  if (wakes_.empty() || static_cast<int>(wakes_.size()) < participants_) return;
  // With two participants due at 1005 and 1008, time moves to 1005 and only the first wakes.
  now_ = std::max(now_, *std::min_element(wakes_.begin(), wakes_.end()));
  ++events_;
  changed_.notify_all();
}

void SimulatedClock::sleep(double seconds) {
  std::unique_lock l(lock_);
  const double wake = now_ + std::max(0.0, seconds);
  wakes_.push_back(wake);
  ++events_;
  changed_.notify_all();
  advance_locked();
  changed_.wait(l, [&] { return now_ >= wake || ending_; });
  // The entry stays until its own thread removes it, which holds time back until then, watchdog
  // included. Equal wake times are interchangeable, so erasing the first match is enough.
  wakes_.erase(std::find(wakes_.begin(), wakes_.end(), wake));
  ++events_;
  changed_.notify_all();
}

void SimulatedClock::leave() {
  std::lock_guard l(lock_);
  --participants_;
  ++events_;
  advance_locked();
}

int SimulatedClock::sleepers() const {
  std::lock_guard l(lock_);
  return static_cast<int>(wakes_.size());
}

bool SimulatedClock::wait_for_sleepers(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock l(lock_);
  return changed_.wait_for(l, timeout, [&] { return static_cast<int>(wakes_.size()) >= count; });
}

void SimulatedClock::watchdog() {
  std::unique_lock l(lock_);
  while (!ending_) {
    const std::uint64_t seen = events_;
    if (changed_.wait_for(l, grace_, [&] { return ending_ || events_ != seen; })) continue;
    if (!wakes_.empty()) {  // nothing moved for a whole grace period: wake the earliest sleeper
      now_ = std::max(now_, *std::min_element(wakes_.begin(), wakes_.end()));
      ++events_;
      changed_.notify_all();
    }
  }
}

}  // namespace kr::test
