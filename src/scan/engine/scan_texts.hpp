// The scan's settings as the scanner window's fields give them, read with their fall-backs, and the
// status texts of the scan. Pure.
//
//   read_threshold(" 25% ")         -> 25           read_threshold("20.5") -> 20 (field kept)
//   read_min_profit("1 500,75")     -> 1500         read_min_profit("abc") -> 100000, field reset
//   read_min_daily_sales("1,5")     -> 1.5          read_auto_minutes("3") -> 5
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/palette.hpp"

namespace kr::scan::engine {

inline constexpr int DEFAULT_THRESHOLD = 20;
inline constexpr std::int64_t DEFAULT_MIN_PROFIT = 100000;
inline constexpr int DEFAULT_AUTO_MINUTES = 10;
inline constexpr int MIN_AUTO_MINUTES = 5;

// Status colours.
inline constexpr const char* COLOUR_STARTED = ui::palette::CYAN;
inline constexpr const char* COLOUR_WARNING = ui::palette::YELLOW;
inline constexpr const char* COLOUR_REFUSED = ui::palette::RED;
inline constexpr const char* COLOUR_NEUTRAL = ui::palette::TEXT_MUTED;

// A setting read from its field: the value, and the text to put back into the field when it fell back.
template <class T>
struct FieldValue {
  T value;
  std::optional<std::string> reset_text;
};

int read_threshold(std::string_view text);  // every "%" removed, a whole number, else 20 (field kept)
FieldValue<std::int64_t> read_min_profit(std::string_view text);
FieldValue<double> read_min_daily_sales(std::string_view text);
FieldValue<int> read_auto_minutes(std::string_view text);

// "Сканирование начато: 850 предметов (исключено фильтрами: 12). Порог: −20%. Минимальная разница: 100 000
// ₽."
std::string scan_started_text(std::size_t candidates, std::size_t excluded, int threshold,
                              std::int64_t min_profit);
// "Проверяю: <name>", a name above 75 characters cut to 72 and "...".
std::string progress_text(std::string_view name);
// Text cut to `keep` code points followed by "..." when it has more than `limit` code points.
std::string cut_text(std::string_view text, std::size_t limit, std::size_t keep);

struct ScanTotals {
  std::size_t processed = 0, total = 0, found = 0, errors = 0;
  bool stopped = false;
  std::size_t confirmed_market = 0, unavailable = 0, unknown = 0, logged_errors = 0;
};
// The summary line at the end of a scan; `error_log` is the full path of the scan error log.
std::string scan_finished_text(const ScanTotals& totals, const std::string& error_log);
// Its colour: yellow after a stop or with errors, cyan otherwise.
const char* scan_finished_colour(const ScanTotals& totals);

inline constexpr const char* TEXT_ALREADY_RUNNING = "Сканирование уже выполняется...";
inline constexpr const char* TEXT_NOT_RUNNING = "Сканирование сейчас не запущено.";
inline constexpr const char* TEXT_STOPPING =
    "Останавливаю текущие запросы... Новый запуск будет доступен после завершения остановки.";
inline constexpr const char* TEXT_NO_CATEGORY = "Не выбрана ни одна категория. Открой ⚙ ФИЛЬТРЫ.";
inline constexpr const char* DIALOG_TITLE = "Глобальный радар";
inline constexpr const char* DIALOG_DATABASE_NOT_READY =
    "База предметов ещё не готова. Подожди несколько секунд.";
inline constexpr const char* DIALOG_NO_CATEGORY = "Не выбрана ни одна категория для сканирования.";
inline constexpr const char* TEXT_AUTO_NEEDS_CATEGORY = "АВТО не включено: выбери хотя бы одну категорию.";
inline constexpr const char* TEXT_AUTO_OFF = "Автосканирование выключено.";
// A failure of the scan's coordinator itself (never of one item): the scan is back to idle.
std::string scan_failed_text(std::string_view reason);

}  // namespace kr::scan::engine
