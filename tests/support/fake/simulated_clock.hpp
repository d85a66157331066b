// A clock for tests of several threads that sleep: virtual time that moves only when every thread taking
// part is asleep, and then straight to the earliest wake-up. So a thread that is busy elsewhere (an HTTPS
// exchange, a lock) keeps time still until it sleeps too or leaves, and the order of events in virtual
// time does not depend on how fast the machine is. When the threads asleep are not all of them and nothing
// changes for `grace` of real time, time moves on anyway, so a thread stuck on a lock held by a sleeper
// turns into a wrong result rather than a hang. Thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/clock.hpp"

namespace kr::test {

class SimulatedClock final : public core::Clock {
 public:
  explicit SimulatedClock(double start, int participants,
                          std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
  ~SimulatedClock() override;

  double now() override;
  // Blocks until virtual time reaches the call's time + seconds.
  void sleep(double seconds) override;

  // A taking part thread ends: it no longer holds time still.
  void leave();
  // Threads asleep right now.
  int sleepers() const;
  // Waits (real time) until `count` threads are asleep; false on time-out.
  bool wait_for_sleepers(int count, std::chrono::milliseconds timeout) const;

 private:
  void advance_locked();  // lock_ held
  void watchdog();

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  double now_;
  int participants_;
  std::vector<double> wakes_;  // wake-up times of the sleepers
  std::uint64_t events_ = 0;   // counts changes, for the watchdog
  bool ending_ = false;
  std::chrono::milliseconds grace_;
  std::thread watchdog_;
};

}  // namespace kr::test
