/*
 * Turns a sale record's time value into table text or into Unix seconds. Both readings start from
 * first_time_value, which walks TIME_KEYS in order, but they part after the first hit:
 * sale_datetime settles for that value, while sale_timestamp goes on to later keys until one
 * reads. Numbers pass through numeric_seconds; texts are shown nearly as stored, and for
 * comparison are parsed by read_iso_time and then read_loose_time. Both parsers step a Cursor over
 * a trimmed copy and end in civil_seconds, which checks the field ranges.
 */
#include "history/sale_time.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/clock.hpp"
#include "core/text.hpp"

namespace kr::history {
namespace {

using core::Json;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
long long days_from_civil(long long y, unsigned m, unsigned d) {
  // January and February count as months 10 and 11 of the year before, which puts the leap day
  // last, so the month formula needs no leap case. 1970-01-01 becomes year 1969, era 4, yoe 369,
  // doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool leap(long long y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool valid_date(long long y, int m, int d) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before the lookup below, since m - 1 indexes DAYS.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  // The bool adds one day: February 2024 allows 29, February 1900 only 28.
  return d <= DAYS[m - 1] + (m == 2 && leap(y));
}

// 0 and false count as values, so {"time": 0, "timestamp": 5} stops at the 0.
bool has_value(const Json& v) {
  return !v.is_null() && !(v.is_string() && v.get_ref<const std::string&>().empty());
}

// `from` lets a caller resume behind an earlier hit; `at` is written only when a value is found.
// The result points into `sale`, so it must not outlive that record.
const Json* first_time_value(const Json& sale, std::size_t from, std::size_t* at) {
  if (!sale.is_object()) return nullptr;
  for (std::size_t i = from; i < TIME_KEYS.size(); ++i) {
    const auto it = sale.find(TIME_KEYS[i]);
    if (it != sale.end() && has_value(*it)) {
      *at = i;
      return &*it;
    }
  }
  return nullptr;
}

// Seconds of a numeric time value: milliseconds above 1e12.
std::optional<double> numeric_seconds(const Json& v) {
  double x;
  if (v.is_boolean())
    x = v.get<bool>() ? 1.0 : 0.0;
  else if (v.is_number())
    x = v.get<double>();
  else
    return std::nullopt;
  // The bound is strict: 1e12 itself stays seconds, while 1741975509000 becomes 1741975509.
  return x > 1e12 ? x / 1000.0 : x;
}

// The first `n` characters (code points) of valid UTF-8.
std::string first_chars(std::string_view text, std::size_t n) {
  std::size_t count = 0, i = 0;
  for (; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character. The loop stops at the first byte of
    // character n + 1, so no character is split.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
  }
  return std::string(text.substr(0, i));
}

std::string display_text(const Json& v) {
  std::string text = core::text_form(v);
  for (char& c : text)
    if (c == 'T') c = ' ';
  return first_chars(text, 19);
}

std::optional<std::string> local_minute(double seconds) {
  if (!std::isfinite(seconds)) return std::nullopt;
  // Rounding down puts -0.5 in the minute before the epoch. The range test below has to precede
  // the cast, because converting a double that time_t cannot hold is undefined; each end gives up
  // one day to leave room for the zone's offset.
  const double whole = std::floor(seconds);
  // Years 1 to 9999 in any time zone.
  if (whole < -62135596800.0 + 86400.0 || whole > 253402300799.0 - 86400.0) return std::nullopt;
  const std::time_t t = static_cast<std::time_t>(whole);
  const std::optional<std::tm> local = core::local_calendar(t);
  if (!local) return std::nullopt;
  const std::tm& tm = *local;
  const long long year = tm.tm_year + 1900LL;
  if (year < 1 || year > 9999) return std::nullopt;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d:%02d", year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min);
  return std::string(buf);
}

// A tiny cursor over ASCII fields.
struct Cursor {
  std::string_view s;
  std::size_t i = 0;
  bool done() const { return i == s.size(); }
  bool peek(char c) const { return i < s.size() && s[i] == c; }
  bool take(char c) {
    if (!peek(c)) return false;
    ++i;
    return true;
  }
  bool digit() const { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }
  // `min`..`max` digits, and no further digit unless `more_may_follow`.
  std::optional<int> number(int min, int max, bool more_may_follow = false) {
    int value = 0, n = 0;
    while (n < max && digit()) value = value * 10 + (s[i++] - '0'), ++n;
    // "123" fails number(2, 2) because a third digit follows. On failure the cursor may already
    // have moved, so callers give up instead of trying another form from there.
    if (n < min || (digit() && !more_may_follow)) return std::nullopt;
    return value;
  }
};

std::optional<double> civil_seconds(long long y, int mo, int d, int h, int mi, double s) {
  // Only upper bounds are tested for the time fields, since Cursor::number reads no sign. A second
  // of 60 is refused.
  if (!valid_date(y, mo, d) || h > 23 || mi > 59 || s >= 60) return std::nullopt;
  return static_cast<double>(days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
                             h * 3600 + mi * 60) +
         s;
}

std::string trimmed_with_utc(std::string_view text) {
  std::string t = core::strip(text);
  if (!t.empty() && t.back() == 'Z') t.replace(t.size() - 1, 1, "+00:00");
  return t;
}

bool is_space_char(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::optional<double> read_iso_time(std::string_view text) {
  const std::string t = trimmed_with_utc(text);
  // The cursor holds a view of `t`, so `t` has to live as long as `c`; the code below also indexes
  // `t` with c.i.
  Cursor c{t};
  const auto y = c.number(4, 4);
  if (!y || !c.take('-')) return std::nullopt;
  const auto mo = c.number(2, 2);
  if (!mo || !c.take('-')) return std::nullopt;
  const auto d = c.number(2, 2);
  if (!d) return std::nullopt;
  int h = 0, mi = 0;
  double sec = 0;
  if (!c.done()) {
    if (!c.take('T') && !c.take(' ')) return std::nullopt;
    const auto hh = c.number(2, 2);
    if (!hh || !c.take(':')) return std::nullopt;
    const auto mm = c.number(2, 2);
    if (!mm) return std::nullopt;
    h = *hh, mi = *mm;
    if (c.take(':')) {
      const auto ss = c.number(2, 2);
      if (!ss) return std::nullopt;
      sec = *ss;
      if (c.take('.') || c.take(',')) {
        double scale = 0.1;
        // A separator without a digit after it, as in "18:05:09.", rejects the text.
        if (!c.digit()) return std::nullopt;
        while (c.digit()) sec += scale * (t[c.i++] - '0'), scale /= 10;
      }
    }
    if (c.peek('+') || c.peek('-')) {
      const int sign = t[c.i++] == '-' ? -1 : 1;
      // "+03:00"; also "+0300" and "+03".
      const auto oh = c.number(2, 2, true);
      if (!oh) return std::nullopt;
      // "+03" ends here with 0 minutes. "+0300" reaches the branch without a colon, which works
      // because the hour was read with further digits allowed.
      std::optional<int> om = 0;
      if (c.take(':'))
        om = c.number(2, 2);
      else if (!c.done())
        om = c.number(2, 2);
      if (!om || *oh > 23 || *om > 59) return std::nullopt;
      const auto local = civil_seconds(*y, *mo, *d, h, mi, sec);
      if (!local || !c.done()) return std::nullopt;
      // The offset is taken off to reach UTC: 21:05:09 at +03:00 loses 10800 seconds and gives
      // 18:05:09, while -05:00 adds 18000.
      return *local - sign * (*oh * 3600 + *om * 60);
    }
    if (!c.done()) return std::nullopt;
  }
  return civil_seconds(*y, *mo, *d, h, mi, sec);
}

std::optional<double> read_loose_time(std::string_view text) {
  // The cut drops whatever follows a full-width date and time, so "2025-03-14 18:05:09 UTC", which
  // the ISO reader refuses, reads here.
  const std::string t = first_chars(trimmed_with_utc(text), 19);
  Cursor c{t};
  const auto y = c.number(4, 4);
  if (!y || !c.take('-')) return std::nullopt;
  const auto mo = c.number(1, 2);
  if (!mo || !c.take('-')) return std::nullopt;
  const auto d = c.number(1, 2);
  if (!d) return std::nullopt;
  const std::size_t before_space = c.i;
  while (!c.done() && is_space_char(t[c.i])) ++c.i;
  if (c.i == before_space) return std::nullopt;
  const auto h = c.number(1, 2);
  if (!h || !c.take(':')) return std::nullopt;
  const auto mi = c.number(1, 2);
  if (!mi) return std::nullopt;
  int s = 0;
  if (c.take(':')) {
    const auto ss = c.number(1, 2);
    if (!ss) return std::nullopt;
    s = *ss;
  }
  if (!c.done()) return std::nullopt;
  return civil_seconds(*y, *mo, *d, *h, *mi, s);
}

std::string sale_datetime(const Json& sale) {
  std::size_t at = 0;
  const Json* value = first_time_value(sale, 0, &at);
  if (!value) return NO_TIME;
  // A number that local_minute cannot place in the calendar falls through and is shown by
  // display_text.
  if (const auto seconds = numeric_seconds(*value)) {
    if (auto shown = local_minute(*seconds)) return *shown;
  }
  return display_text(*value);
}

std::optional<double> sale_timestamp(const Json& sale) {
  std::size_t at = 0;
  // Resuming at `at + 1` makes each round start behind the last hit, so the loop ends. With
  // {"time": "sold", "date": "2025-03-14"} this returns midnight of that date, although
  // sale_datetime shows "sold".
  for (const Json* value = first_time_value(sale, 0, &at); value;
       value = first_time_value(sale, at + 1, &at)) {
    if (const auto seconds = numeric_seconds(*value)) return seconds;
    if (value->is_string()) {
      const std::string& text = value->get_ref<const std::string&>();
      if (auto iso = read_iso_time(text)) return iso;
      if (auto loose = read_loose_time(text)) return loose;
    }
  }
  return std::nullopt;
}

}  // namespace kr::history
