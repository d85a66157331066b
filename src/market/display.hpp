// What the item panel shows for a market summary: the texts and colours of the four cards and the signal
// line, and the values and colour tag of every lots-table row. Pure decisions; the market view only puts
// them into the widgets.
//
//   median 650, cheapest 520, deviation -20.0, difference -130, 4 sales
//     -> cards "520 ₽", "650 ₽", "-20.0%" in ui::palette::CYAN, "-130 ₽" in ui::palette::CYAN
//     -> signal "🔥 Минимальный лот на 20.0% ДЕШЕВЛЕ медианы. История: 4 продаж." in ui::palette::CYAN
//     -> row 1: "1" "1" "500 ₽" "520 ₽" "520 ₽" "-20.0%", tag very_good
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "market/summary.hpp"
#include "ui/kit/palette.hpp"

namespace kr::market {

// At most this many lots go into the table; the cards and the signal line use the whole summary.
inline constexpr std::size_t MAX_TABLE_ROWS = 200;

inline constexpr const char* LOADING_SIGNAL_TEXT = "Получаю данные...";
inline constexpr const char* LOADING_SIGNAL_COLOUR = ui::palette::TEXT_MUTED;
inline constexpr const char* ERROR_SIGNAL_TEXT = "Не удалось получить данные.";
inline constexpr const char* ERROR_SIGNAL_COLOUR = ui::palette::RED;
inline constexpr const char* API_CONNECTED_TEXT = "● API: подключено";
inline constexpr const char* API_CONNECTED_COLOUR = ui::palette::CYAN;
inline constexpr const char* API_ERROR_TEXT = "● API: ошибка";
inline constexpr const char* API_ERROR_COLOUR = ui::palette::ROSE;
inline constexpr const char* ERROR_DIALOG_TITLE = "Kovra Auction Radar";
inline constexpr const char* ERROR_DIALOG_LEAD = "Не удалось получить данные:";

// A label's new text, and its new colour (no value: the colour stays as it was).
struct LabelLook {
  std::string text;
  std::optional<std::string> colour;
  bool operator==(const LabelLook&) const = default;
};

// One lots-table row: the values of the columns number, amount, bid, buyout, per_item, deviation, and
// its tag: very_good, good, expensive, odd or even.
struct LotRow {
  std::array<std::string, 6> values;
  std::string tag;
  bool operator==(const LotRow&) const = default;
};

struct MarketDisplay {
  LabelLook cheapest, median, deviation, difference;
  LabelLook signal;
  std::vector<LotRow> rows;  // at most MAX_TABLE_ROWS, numbered from 1
};

// A deviation with its sign and one decimal, then "%": -20 -> "-20.0%", 0 -> "+0.0%", -0.04 -> "-0.0%".
std::string deviation_text(double deviation);

// Colour of the deviation card: at or below -15 ui::palette::CYAN, below 0 ui::palette::YELLOW, at or above
// 15 ui::palette::PINK, else ui::palette::TEXT_BRIGHT.
std::string deviation_colour(double deviation);

// Tag of the row numbered `number` (from 1): at or below -20 very_good, at or below -15 good, at or above
// 20 expensive; else (also without a deviation) even or odd by the row number.
std::string_view row_tag(std::optional<double> deviation, std::size_t number);

// The signal line. Besides the six cases of the market view, a median of 0 or below with lots present
// (no deviation can be computed) and a deviation that is not finite say so in the warning colour.
LabelLook signal_look(const MarketSummary& summary);

// Everything the panel shows for a loaded market. A number that is not finite (prices near the largest
// double overflow in the median and the deviation) is shown as "—", never as "inf ₽" or "-nan%".
MarketDisplay market_display(const MarketSummary& summary);

// The panel while a load is running after an item was opened: dashes, white deviation card, the
// "Получаю данные..." signal, no rows. The cheapest, median and difference cards keep their colours.
MarketDisplay loading_display();

// The text of the error dialog: "Не удалось получить данные:", two line breaks, the error text.
std::string error_dialog_text(std::string_view error);

}  // namespace kr::market
