// One radar check, on its own thread: the snapshot of the watchlist it works on, the artefact test, the
// discount and personal-limit signals, the alert keys, and the loop over the items (lots, then sales, then
// the market summary, through the one paced auction client). Touches no widget and no window state beyond
// RadarShared.
//
//   threshold 15, median 1000: cheapest 850 (-15.0 %) signals, cheapest 850.1 (-14.99 %) does not
//   limit 1 300 000: cheapest 1 300 000 signals (at or below the limit)
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/item_record.hpp"
#include "core/json.hpp"
#include "market/market_load.hpp"
#include "market/summary.hpp"
#include "radar/radar_types.hpp"

namespace kr::radar {

// Seconds of rest after every item checked without failure.
inline constexpr double ITEM_PAUSE_SECONDS = 0.35;

// One RadarItem per watch record with an id, in list order: its id as text, its name (the id when the
// record has no name key) and its personal limit.
std::vector<RadarItem> take_snapshot(const std::vector<core::Json>& watchlist);

// A category (any letter case) that starts with "artefact" or holds "/artefact" anywhere.
bool is_artifact_category(std::string_view category);
// The item's catalogue category is an artefact's; an item the catalogue does not hold is none.
bool is_artifact_item(const catalogue::Catalogue& catalogue, const std::string& item_id);

// To the nearest hundredth, an exact tie to the even neighbour, as the decimal value of `value` decides.
double round_cents(double value);

AlertKey alert_key(const std::string& item_id, double cheapest, int threshold,
                   std::optional<double> custom_limit);

// The checked form of an item's result from its summary, the limit and the threshold in force.
RadarResult checked_result(const market::MarketSummary& summary, std::optional<double> custom_limit,
                           int threshold);

struct RadarCheckContext {
  market::ApiRequest api_request;                               // the paced client's api_request
  std::string region;                                           // for every endpoint
  std::function<bool(const std::string& item_id)> is_artifact;  // on this thread
  std::shared_ptr<RadarShared> shared;                          // switch, threshold, alerted keys
  std::function<void(double seconds)> pause;                    // the rest after an item
  std::function<bool()> abandoned;                              // nobody waits for the outcome any more
};

// The whole check. Never throws: a failure of one item becomes its failure form, and anything else ends
// the loop with what was found so far, so the outcome always reaches the completion. A scheduled check
// ends before its next item once the radar is off; any check ends once it is abandoned.
RadarOutcome _radar_worker(const std::vector<RadarItem>& items, bool scheduled,
                           const RadarCheckContext& context);

}  // namespace kr::radar
