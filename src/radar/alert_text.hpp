// The texts and the place of a deal alert window: the reasons of the signal, the detail lines and the
// corner of the screen it opens in. Pure text and arithmetic; the window itself is alert_window.hpp.
//
//   3 units at 1 200 000, median 1 566 667, limit 1 300 000, both signals:
//     Выкуп за 1 шт.: 1 200 000 ₽
//     Количество: 3 шт.
//     Выкуп всего лота: 3 600 000 ₽
//     Медиана: 1 566 667 ₽
//     Разница: 366 667 ₽/шт.
//     Разница на весь лот: 1 100 001 ₽
//     Сигнал: ниже медианы на 23.4% + ниже личного лимита 1 300 000 ₽
#pragma once

#include <string>
#include <vector>

#include "radar/radar_types.hpp"

namespace kr::radar {

inline constexpr const char* ALERT_TITLE = "Kovra Auction Radar";
inline constexpr const char* ALERT_HEADING = "🔥 НАЙДЕНА СДЕЛКА";
inline constexpr const char* ALERT_OPEN_TEXT = "ОТКРЫТЬ ПРЕДМЕТ";
inline constexpr int ALERT_CLOSE_MS = 15000;
inline constexpr int ALERT_RIGHT_GAP = 25;   // pixels from the screen's right edge
inline constexpr int ALERT_BOTTOM_GAP = 70;  // pixels from the screen's bottom edge

// "ниже медианы на 23.4%" and "ниже личного лимита 1 300 000 ₽", those whose flag and
// value are present.
std::vector<std::string> alert_reasons(const RadarAlert& alert);
// The detail lines, in order, each only when its condition holds.
std::vector<std::string> alert_detail_lines(const RadarAlert& alert);
// The lines joined by "\n".
std::string alert_details(const RadarAlert& alert);

struct AlertPlace {
  int x = 0;
  int y = 0;
  bool operator==(const AlertPlace&) const = default;
};
// The window's top left corner: 25 px from the right and 70 px from the bottom, never above or left of 0.
AlertPlace alert_place(int screen_width, int screen_height, int window_width, int window_height);

}  // namespace kr::radar
