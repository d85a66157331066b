// Seam for the monotonic clock and sleeping, so that pacing and back-off run instantly in tests; and the
// local calendar time of a moment, the same call on every system.
#pragma once

#include <ctime>
#include <optional>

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

// `t` in the local time zone (localtime_r; on Windows localtime_s), thread-safe. No value for a moment the
// system cannot convert (on Windows anything before 1970).
std::optional<std::tm> local_calendar(std::time_t t);

// `t` in UTC, from the proleptic Gregorian calendar (any value, on every system); tm_wday, tm_yday and
// tm_isdst are left at zero.
std::tm utc_calendar(std::time_t t);

}  // namespace kr::core
