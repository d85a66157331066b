// The two readings of a sale's time: the text the table shows (`sale_datetime`) and the instant the period
// filter compares (`sale_timestamp`). Both try the time keys in the same order; a key has a value unless it
// is missing, null or the empty text. Pure, any thread; the display of numbers uses the local time zone
// (TZ), nothing else reads the environment.
//
//   sale_datetime({"time": "2025-03-14T18:05:09.123Z"})  -> "2025-03-14 18:05:09"  (text as stored)
//   sale_datetime({"time": 1741975509})                  -> "2025-03-14 21:05" with TZ=Europe/Moscow
//   sale_timestamp({"time": "2025-03-14T21:05:09+03:00"}) -> 1741975509
//   sale_timestamp({"time": "2025-3-4 9:05"})             -> 1741079100  (loose form, read as UTC)
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace kr::history {

inline constexpr std::array<std::string_view, 7> TIME_KEYS = {
    "time", "timestamp", "date", "createdAt", "created_at", "soldAt", "sold_at"};
inline constexpr const char* NO_TIME = "—";

// The display text: the first key with a value only. A number (true / false as 1 / 0) is seconds, or
// milliseconds above 1e12, shown in local time as "%Y-%m-%d %H:%M"; a number that is no representable
// date (years 1 to 9999) is shown as its text. Any other value: its text form (records and lists as JSON)
// with every "T" turned into a blank, cut to 19 characters. "—" when no key has a value.
std::string sale_datetime(const core::Json& sale);

// Unix seconds for the period cut, or none: the first key whose value reads. A number as above (no check);
// a text by read_iso_time, else by read_loose_time.
std::optional<double> sale_timestamp(const core::Json& sale);

// ISO 8601 "YYYY-MM-DD" with an optional "T" or blank and "HH:MM" or "HH:MM:SS[.fraction]", then an
// optional "+HH:MM" / "-HH:MM" (a final "Z" counts as "+00:00"; "+HHMM", "+HH" and a comma before the
// fraction are read too); trimmed first. Without an offset the time
// is UTC; a date alone is midnight.
std::optional<double> read_iso_time(std::string_view text);
// The first 19 characters of the trimmed text (a final "Z" counting as "+00:00") as "%Y-%m-%d %H:%M:%S" or
// "%Y-%m-%d %H:%M", UTC: month, day and the time fields of one or two digits, any run of white space
// between date and time, nothing else.
std::optional<double> read_loose_time(std::string_view text);

}  // namespace kr::history
