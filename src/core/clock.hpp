// Seam for the monotonic clock and sleeping, so that pacing and back-off run instantly in tests.
#pragma once

namespace kr::core {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds on a monotonic clock.
  virtual double now() = 0;
  // Blocks the calling thread for `seconds` (no-op for values <= 0).
  virtual void sleep(double seconds) = 0;
};

// The real steady clock; shared, thread-safe.
Clock& system_clock();

}  // namespace kr::core
