// The per-item step of the whole-auction scan: fetch an item's recent sales and active lots, turn them into
// unit prices, apply the deal rule to every lot and return an ItemScanOutcome. Ordinary items have one
// market; artefacts one per quality and upgrade level (ArtifactSignature). Runs on the scan's pool threads;
// its only side effect is recording that an item trades (set_tradeability). Numbers are read tolerantly
// (to_number: "1 234,5" reads as 1234.5), unlike the radar, which takes the summary's strict reading.
//
// A lot is a deal when its unit price is at least `threshold` per cent below the median and the estimated
// profit on the whole lot (deal_quality's net_estimate) is at least `min_profit` roubles.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "scan/engine/category_groups.hpp"
#include "scan/engine/global_deal.hpp"

namespace kr::scan::engine {

// Samples wanted per artefact signature: 20 for quality 5, 50 otherwise; at least 5 to judge a lot; at
// most 10 history pages of 200.
inline constexpr std::size_t PAGE_LIMIT = 200;
inline constexpr int MAX_HISTORY_PAGES = 10;
inline constexpr std::size_t MIN_ORDINARY_SALES = 20;
inline constexpr std::size_t MIN_ARTIFACT_SAMPLE = 5;
std::size_t target_for(const ArtifactSignature& sig);

struct EvaluationContext {
  // api_request of the auction client (paced, retried); throws on failure.
  std::function<core::Json(const std::string& endpoint, const core::Json& params)> api_request;
  // AuctionFacts::set_tradeability; called from several pool threads at once.
  std::function<void(std::string_view item_id, std::string_view state, std::string_view reason)>
      set_tradeability;
  std::string region = "RU";
  std::function<double()> epoch_now = engine::epoch_now;  // wall-clock seconds, for the sale-time windows
};

// Never throws: a failure comes back as an outcome with `error` (its stage "history" or "lots").
ItemScanOutcome _scan_one_global_item(const EvaluationContext& context, const Candidate& item, int threshold,
                                      std::int64_t min_profit);

}  // namespace kr::scan::engine
