// The row texts of the side bar's watch list and deals list, built from the watchlist records and the
// radar's results. Pure text; the widget code only inserts the rows.
//
//   Детектор узкого диапазона «Эльбрус»   🔥 [-23.4%]  [лимит ≤ 25 000 000 ₽]
//   Детектор узкого диапазона «Эльбрус» | 1 200 000 ₽ | -23.4% | разница 366 667 ₽/шт.
#pragma once

#include <string>
#include <vector>

#include "core/json.hpp"
#include "radar/radar_types.hpp"

namespace kr::radar {

// A deviation with its sign and one decimal: -23.4 -> "-23.4", 5 -> "+5.0".
std::string format_deviation(double deviation);

// The watch list row of one record; `result` is the radar's last result for it (nullptr: none yet).
std::string watch_row_text(const core::Json& item, const RadarResult* result, int threshold);

// Deals by deviation, ascending; without a deviation they count as 999999. Stable.
std::vector<RadarDeal> order_deals(const std::vector<RadarDeal>& deals);
std::string deal_row_text(const RadarDeal& deal);

struct HintLook {
  std::string text;
  std::string colour;
};
HintLook deals_hint(std::size_t deal_count);

}  // namespace kr::radar
