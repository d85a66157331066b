// market_display: the cards, the signal line and the table rows of a market summary.
#include "market/display.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "domain/money.hpp"
#include "ui/kit/palette.hpp"

namespace kr::market {

namespace {

constexpr const char* DASH = "—";
constexpr const char* CYAN = ui::palette::CYAN;
constexpr const char* YELLOW = ui::palette::YELLOW;
constexpr const char* PINK = ui::palette::PINK;
constexpr const char* PLAIN = ui::palette::TEXT_BRIGHT;
constexpr const char* WARNING = ui::palette::AMBER;
constexpr const char* GREY = ui::palette::TEXT_MUTED;

// One decimal, no sign added: 14.96 -> "15.0".
std::string one_decimal(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

// Both tests matter: callers dereference the value right after this returns true, and NaN or an
// infinity must end as a dash.
bool shown(const std::optional<double>& value) {
  return value && std::isfinite(*value);
}

// A price as domain::money writes it; "—" also for a value that is not finite (a median of two prices
// near the largest double overflows), which no card or cell shows as "inf ₽".
std::string price_text(std::optional<double> value) {
  return shown(value) ? domain::money(*value) : DASH;
}

// "История: 4 продаж."
std::string history_tail(std::int64_t history_count) {
  return "История: " + std::to_string(history_count) + " продаж.";
}

// A plus is put in front only of a positive difference; a negative one gets its sign from
// domain::money. So 130 is pink with "+", -130 is cyan and exactly 0 is plain. The dash carries no
// colour, so the label keeps the one it had.
LabelLook difference_look(std::optional<double> difference) {
  if (!shown(difference)) return {DASH, std::nullopt};
  const double d = *difference;
  if (d > 0) return {"+" + domain::money(d), PINK};
  return {domain::money(d), d < 0 ? CYAN : PLAIN};
}

// The order of the values is the order of the table's columns, because _fill_lots_table hands them
// over by position.
LotRow lot_row(const MarketLot& lot, std::size_t number) {
  LotRow row;
  row.values = {std::to_string(number),   std::to_string(lot.amount),
                price_text(lot.bid),      price_text(lot.buyout),
                price_text(lot.per_item), shown(lot.deviation) ? deviation_text(*lot.deviation) : DASH};
  // The tag is chosen from the raw deviation, not through shown(): an overflow to +inf shows a
  // dash in the cell but is still tagged expensive, while NaN fails every comparison and gets even
  // or odd.
  row.tag = std::string(row_tag(lot.deviation, number));
  return row;
}

}  // namespace

std::string deviation_text(double deviation) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%+.1f%%", deviation);
  return buffer;
}

// The tests go from the lowest bound up, so -15 must be checked before 0. They use the unrounded
// value: -14.96 is written "-15.0%" yet is yellow.
std::string deviation_colour(double deviation) {
  if (deviation <= -15) return CYAN;
  if (deviation < 0) return YELLOW;
  if (deviation >= 15) return PINK;
  return PLAIN;
}

std::string_view row_tag(std::optional<double> deviation, std::size_t number) {
  if (deviation) {
    if (*deviation <= -20) return "very_good";
    if (*deviation <= -15) return "good";
    if (*deviation >= 20) return "expensive";
  }
  // The number is the row's place when the table is filled; sorting by a column later moves rows
  // without changing their tags.
  return number % 2 == 0 ? "even" : "odd";
}

LabelLook signal_look(const MarketSummary& summary) {
  const std::string tail = history_tail(summary.history_count);
  if (!summary.median) return {"Недостаточно истории продаж для расчёта медианы.", WARNING};
  if (!summary.cheapest) return {tail + " Активных лотов с ценой выкупа нет.", WARNING};
  // Must come before the comparisons below: an infinity would be worded as a percentage, and NaN
  // would fall through to "roughly equal".
  if (summary.deviation && !std::isfinite(*summary.deviation))  // prices beyond what can be computed
    return {"Цены вне расчётного диапазона, отклонение не рассчитывается. " + tail, WARNING};
  if (!summary.deviation)  // a median of 0 or below: nothing to measure the lots against
    return {
        "Медиана продаж не выше 0 ₽, отклонение не "
        "рассчитывается. " +
            tail,
        WARNING};
  // Set and finite from here on. The wording says cheaper or dearer, so the minus is dropped: -20
  // gives "20.0%".
  const double d = *summary.deviation;
  if (d <= -15)
    return {"🔥 Минимальный лот на " + one_decimal(std::fabs(d)) + "% ДЕШЕВЛЕ медианы. " + tail, CYAN};
  if (d < 0) return {"Минимальный лот дешевле медианы на " + one_decimal(std::fabs(d)) + "%. " + tail, GREY};
  if (d > 0)
    return {"Минимальный активный лот сейчас на " + one_decimal(d) + "% ДОРОЖЕ медианы. " + tail, GREY};
  // Reached only when the deviation is exactly 0; 0.04 is still reported as dearer, by "0.0%".
  return {"Минимальный лот примерно равен медиане. " + tail, GREY};
}

MarketDisplay market_display(const MarketSummary& summary) {
  MarketDisplay display;
  display.cheapest = {price_text(summary.cheapest), std::nullopt};
  display.median = {price_text(summary.median), std::nullopt};
  // The dash sets white explicitly, so the colour of an earlier deviation does not stay on the
  // card.
  display.deviation = shown(summary.deviation) ? LabelLook{deviation_text(*summary.deviation),
                                                           deviation_colour(*summary.deviation)}
                                               : LabelLook{DASH, "white"};
  display.difference = difference_look(summary.difference);
  display.signal = signal_look(summary);
  // calculate_market sorts the lots by price per unit, so the cut keeps the cheapest ones.
  const std::size_t count = std::min(summary.lots.size(), MAX_TABLE_ROWS);
  display.rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) display.rows.push_back(lot_row(summary.lots[i], i + 1));
  return display;
}

MarketDisplay loading_display() {
  MarketDisplay display;
  display.cheapest = {DASH, std::nullopt};
  display.median = {DASH, std::nullopt};
  display.deviation = {DASH, "white"};
  display.difference = {DASH, std::nullopt};
  display.signal = {LOADING_SIGNAL_TEXT, LOADING_SIGNAL_COLOUR};
  return display;
}

std::string error_dialog_text(std::string_view error) {
  // The first operand has to be a std::string, as two character pointers cannot be added.
  return std::string(ERROR_DIALOG_LEAD) + "\n\n" + std::string(error);
}

}  // namespace kr::market
