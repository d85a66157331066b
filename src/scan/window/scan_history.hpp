// The scan history listing: the newest finished scans of the snapshot file, newest first, each with its
// five best deals, as the scan history window shows it.
//
//   2024-05-01 12:00 UTC | RU | проверено 850 | сделок 2
//     Бинокль : 800 ₽ → оценка 396 ₽
//     Грави Мастер: 5 200 ₽ → оценка —
//   (an empty line after every scan)
//
// A file that cannot be read, or whose newest line is damaged, gives SCAN_HISTORY_EMPTY; a damaged line
// further back ends the listing there.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kr::scan::window {

inline constexpr std::size_t SCAN_HISTORY_SCANS = 200;  // the newest lines listed
inline constexpr std::size_t SCAN_HISTORY_DEALS = 5;    // the first rows of each scan's top
inline constexpr const char* SCAN_HISTORY_EMPTY = "Завершённых сканов пока нет.";

// The listing of `text`, the snapshot file's bytes. `from_start` is false when `text` is only the end of
// the file: its first, possibly cut, line is then left out.
std::string scan_history_text(std::string_view text, bool from_start = true);

// Reads the end of the snapshot file that holds its newest SCAN_HISTORY_SCANS lines and lists it.
std::string read_scan_history(const std::filesystem::path& file);

}  // namespace kr::scan::window
