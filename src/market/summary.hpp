// The market summary of one item from its active lots and recent sales as the auction sends them: median
// sale price per unit, every usable lot with its price per unit and deviation, and the cheapest lot's
// deviation and difference from the median. Pure; safe on any thread; never fails on record contents.
//
//   sales 1000/2, "900", 0 then finalPrice 700, 600 with amount 0  -> prices 500 600 700 900, median 650
//   lot buyoutPrice 1300, amount 2                                 -> per_item 650, deviation 0.0
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/json.hpp"

namespace kr::market {

using core::Json;

// One usable active lot.
struct MarketLot {
  std::int64_t amount = 1;          // units, at least 1
  std::optional<double> bid;        // current bid of the whole lot (currentPrice, else startPrice)
  double buyout = 0.0;              // buyout price of the whole lot, above 0
  double per_item = 0.0;            // buyout / amount
  std::optional<double> deviation;  // percent above the median; only with a median above 0

  bool operator==(const MarketLot&) const = default;
};

struct MarketSummary {
  std::optional<double> median;      // median sale price per unit
  std::optional<double> cheapest;    // per_item of the first lot
  std::optional<double> deviation;   // percent of cheapest above the median; only with a median above 0
  std::optional<double> difference;  // cheapest - median; same condition
  std::vector<MarketLot> lots;       // ascending by per_item, ties in answer order
  std::int64_t history_count = 0;    // sales that gave a price per unit

  bool operator==(const MarketSummary&) const = default;
};

// `lots` and `history` are the lists taken from the answers (extract_list); an element that is not a record,
// or whose values do not read, is skipped. Numbers are read strictly: a JSON number as it is, a text only
// as one plain decimal number ("1200", "1200.50", "1.2e3"; not "1 200", "1,5", "nan"). A value that is not
// a list counts as an empty list.
MarketSummary calculate_market(const Json& lots, const Json& history);

}  // namespace kr::market
