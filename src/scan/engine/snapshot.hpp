// The snapshot file market_snapshots.jsonl: one JSON line per scan that ran to its end, appended, never
// rewritten. A line holds the time, region, counts and the hundred deals of largest difference:
//
//   {"time": "2024-05-01T12:00:00.250000+00:00", "region": "RU", "checked": 850, "deals": 2, "top": [
//    {"name": "Бинокль", "id": "b1", "quality": "", "buy": 800.0, "profit": 396.0, "sales_per_day": 0.43},
//    ...]}
//
// (one line in the file). Members are separated by ", " and ": ", non-ASCII is written as it is, real
// numbers in their shortest form with a point (12.0).
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scan/engine/global_deal.hpp"

namespace kr::scan::engine {

inline constexpr std::size_t SNAPSHOT_TOP_ROWS = 100;

// "2024-05-01T12:00:00.250000+00:00"; the fraction is left out at zero microseconds.
std::string snapshot_time(std::chrono::system_clock::time_point when);

// The record of one scan (no line break): `results` in arrival order, sorted stably by difference_total,
// largest first, the first 100 kept.
std::string snapshot_line(const std::vector<GlobalDeal>& results, std::size_t processed, std::size_t found,
                          std::string_view region, std::chrono::system_clock::time_point when);

// Appends `line` and a line break in one write, creating the file; when the file does not end with a line
// break (a cut last line), one is written first, so two records are never glued together. A write that
// fails part-way is taken back, so the file never holds half a line. False on any failure (ignored by
// the scan).
bool append_snapshot_line(const std::filesystem::path& file, std::string_view line);

}  // namespace kr::scan::engine
