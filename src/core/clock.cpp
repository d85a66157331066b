/*
 * Wraps the standard steady clock behind the Clock interface and turns time_t values into calendar
 * fields. The UTC conversion is pure calendar arithmetic, while the local one asks the C library
 * and can fail.
 */
#include "core/clock.hpp"

#include <chrono>
#include <thread>

namespace kr::core {
namespace {

class SteadyClock final : public Clock {
 public:
  double now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void sleep(double seconds) override {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
};

}  // namespace

Clock& system_clock() {
  static SteadyClock clock;
  return clock;
}

std::tm utc_calendar(std::time_t t) {
  using namespace std::chrono;
  const sys_seconds moment{seconds(t)};
  // floor rounds towards the past, which keeps the time of day non-negative before 1970: -1
  // becomes 1969-12-31 23:59:59.
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{moment - day};
  std::tm tm{};
  tm.tm_year = static_cast<int>(date.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  tm.tm_hour = static_cast<int>(time.hours().count());
  tm.tm_min = static_cast<int>(time.minutes().count());
  tm.tm_sec = static_cast<int>(time.seconds().count());
  return tm;
}

std::optional<std::tm> local_calendar(std::time_t t) {
  std::tm tm{};
#ifdef _WIN32
  // localtime_s takes the result first and returns an error code; localtime_r takes it last and
  // returns a null pointer on failure.
  if (localtime_s(&tm, &t) != 0) return std::nullopt;
#else
  if (!localtime_r(&t, &tm)) return std::nullopt;
#endif
  return tm;
}

}  // namespace kr::core
