// The radar's records as the watch list and the deals list read them, and the watchlist and radar state on
// the main window. The radar cycle itself fills them; these are only the shapes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json.hpp"

namespace kr::radar {

// The last check of one watched item.
struct RadarResult {
  bool artifact = false;            // artefacts are not checked
  std::string error;                // "<kind>: <message>" of a failed check, else empty
  std::optional<double> deviation;  // percent of the cheapest lot above the median
};

// One current deal of the radar.
struct RadarDeal {
  std::string id;
  std::string name;
  std::optional<double> cheapest;  // per unit
  std::optional<double> median;    // per unit
  std::optional<double> deviation;
  std::optional<double> amount;  // units of the cheapest lot
  bool limit_signal = false;     // the lot is at or below the personal limit
  std::optional<double> custom_limit;
};

struct RadarState {
  std::vector<core::Json> watchlist;  // WatchItem records exactly as stored in watchlist.json
  bool radar_enabled = false;
  bool radar_busy = false;
  std::map<std::string, RadarResult> radar_results;  // item id -> last result
  std::vector<RadarDeal> radar_deals;  // current deals in the order they were first put in, one per id
  std::set<std::string> radar_alerted;
  int radar_threshold = 15;                     // percent
  std::optional<std::uint64_t> radar_after_id;  // a tk::TimerId
  std::vector<RadarDeal> _deal_rows;            // the deals in the order of the deals list's rows
};

}  // namespace kr::radar
