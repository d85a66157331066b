// Generated auction data for the fake service: an item's active lots and recent sales, the same for the same
// item id on every run. Prices centre on a per-item median; a few lots lie 20-35 % below it (deals), most
// near it and some above. Artefacts carry `additional` {qlt, ptn} and are priced by quality.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/json.hpp"

namespace kr::test {

struct MarketData {
  core::Json lots = core::Json::array();   // AuctionLot records, in no particular order
  core::Json sales = core::Json::array();  // AuctionSale records, newest first
};

enum class ItemKind { ordinary, artefact };

// `newest_sale` (epoch seconds) is the time of the latest sale; older ones spread over about a week.
MarketData generate_market(std::string_view item_id, ItemKind kind, std::int64_t newest_sale);

// "2024-05-01T12:00:00Z" for epoch seconds.
std::string iso_utc(std::int64_t epoch_seconds);

// Median of the per-piece prices (price / amount) of sale records; 0 for none. For checks on generated data.
double median_sale_price(const core::Json& sales);

}  // namespace kr::test
