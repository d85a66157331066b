/*
 * Turns the text of setting fields into bounded numbers and builds the status lines from counts.
 * The readers parse first and limit the value afterwards; all but the threshold's also return a
 * text to put back into the field, set only when the input was unusable. A value that was merely
 * limited leaves the field as typed.
 */
#include "scan/engine/scan_texts.hpp"

#include <algorithm>
#include <cmath>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "domain/money.hpp"

namespace kr::scan::engine {
namespace {

std::string without(std::string_view text, std::string_view part) {
  std::string out(text);
  // Each search starts again from the front, so a match formed by joining the remaining pieces
  // goes too. `part` must not be empty: find would succeed forever and the loop would never end.
  for (std::size_t at; (at = out.find(part)) != std::string::npos;) out.erase(at, part.size());
  return out;
}

std::string commas_to_points(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

}  // namespace

int read_threshold(std::string_view text) {
  const auto n = core::parse_python_int(without(text, "%"));
  if (!n || *n < -2147483647 || *n > 2147483647) return DEFAULT_THRESHOLD;
  return static_cast<int>(*n);
}

FieldValue<std::int64_t> read_min_profit(std::string_view text) {
  const std::string profit_text = without(without(core::strip(text), " "), "\u00a0");
  const auto n = core::parse_python_float(commas_to_points(profit_text));
  // Checked before the cast because int64 ends near 9.22e18, and converting a larger value, an
  // infinity or NaN would be undefined. "1 500,75" passes as 1500.75 and is truncated to 1500;
  // "-500" passes too and becomes 0.
  if (!n || !std::isfinite(*n) || std::fabs(*n) > 9.2e18) return {DEFAULT_MIN_PROFIT, "100000"};
  return {std::max<std::int64_t>(0, static_cast<std::int64_t>(std::trunc(*n))), std::nullopt};
}

FieldValue<double> read_min_daily_sales(std::string_view text) {
  const auto n = core::parse_python_float(commas_to_points(std::string(text)));
  if (!n) return {0.0, "0"};
  return {*n > 0 ? *n : 0.0, std::nullopt};  // NaN counts as 0 as well
}

FieldValue<int> read_auto_minutes(std::string_view text) {
  const auto n = core::parse_python_int(text);
  if (!n) return {DEFAULT_AUTO_MINUTES, "10"};
  // Clamped while still 64 bits wide, so the narrowing cast cannot overflow: 3 gives 5, and 250000
  // gives 100000.
  return {static_cast<int>(std::clamp<std::int64_t>(*n, MIN_AUTO_MINUTES, 100000)), std::nullopt};
}

std::string scan_started_text(std::size_t candidates, std::size_t excluded, int threshold,
                              std::int64_t min_profit) {
  return "Сканирование начато: " + std::to_string(candidates) +
         " предметов (исключено фильтрами: " + std::to_string(excluded) + "). Порог: \u2212" +
         std::to_string(threshold) + "%. Минимальная разница: " + domain::money(min_profit) + ".";
}

std::string cut_text(std::string_view text, std::size_t limit, std::size_t keep) {
  // Lengths are counted in code points because cutting UTF-8 by bytes could split a Cyrillic
  // letter. With limits 75 and 72, a name of 76 becomes 72 plus three dots, no longer than the
  // longest uncut name.
  const std::u32string cps = core::to_u32(text);
  if (cps.size() <= limit) return std::string(text);
  return core::to_utf8(std::u32string_view(cps).substr(0, keep)) + "...";
}

std::string progress_text(std::string_view name) {
  return "Проверяю: " + cut_text(name, 75, 72);
}

std::string scan_finished_text(const ScanTotals& t, const std::string& error_log) {
  auto n = [](std::size_t v) { return std::to_string(v); };
  return std::string(t.stopped ? "Сканирование остановлено." : "Сканирование завершено.") +
         " Проверено: " + n(t.processed) + "/" + n(t.total) + ". Найдено: " + n(t.found) +
         ". Торгуемых подтверждено: " + n(t.confirmed_market) + ". Недоступных API: " + n(t.unavailable) +
         ". Неопределённых: " + n(t.unknown) + ". Ошибок: " + n(t.errors) + ". Лог: " + error_log + " (" +
         n(t.logged_errors) + ").";
}

const char* scan_finished_colour(const ScanTotals& t) {
  return t.stopped || t.errors > 0 ? COLOUR_WARNING : COLOUR_STARTED;
}

std::string scan_failed_text(std::string_view reason) {
  return "Сканирование прервано из-за внутренней ошибки: " + std::string(reason) + ". Можно начать заново.";
}

}  // namespace kr::scan::engine
