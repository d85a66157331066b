// The work of one market load, on the load thread: the item's active lots, then its recent sales, through
// the auction client's api_request, and the market summary of the two lists; or the failure as the error
// text "<kind>: <message>" that the market view shows. Touches no widget and no window state.
//
//   ok:     lots answer {"lots": [...]}, sales answer {"prices": [...]} -> summary
//   failed: a 502 without detail                                      -> "RuntimeError: Proxy HTTP 502"
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "market/summary.hpp"

namespace kr::market {

// api_request of the auction client: the auction path and its parameters; the parsed answer or a failure.
using ApiRequest = std::function<core::Json(const std::string& endpoint, const core::Json& params)>;

// Exactly one of the two is set.
struct MarketLoadResult {
  std::optional<MarketSummary> summary;
  std::optional<std::string> error;
};

// Lots (first 200, cheapest buyout first), then sales (first 200), then calculate_market. Never throws:
// every failure, also one of building the requests, becomes `error`.
MarketLoadResult load_market_data(const ApiRequest& api_request, std::string_view region,
                                  std::string_view item_id);

}  // namespace kr::market
