// The download of one item's recent sales, on the download thread: at most 10 pages of 200 through the
// auction client's api_request, stopping at an empty or short page; or the failure as the statistics line
// shows it. Touches no widget and no window state.
//
//   request k: "/RU/auction/gdj6/history" {"limit": 200, "offset": 200 * k, "additional": "true"}
//   pages of 200, 200, 37 -> 437 sales, three requests
//   a 502 without detail on page 3 -> "Ошибка загрузки: RuntimeError: Proxy HTTP 502"
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace kr::history {

inline constexpr int PAGE_SIZE = 200;
inline constexpr int MAX_PAGES = 10;

// api_request of the auction client: the auction path and its parameters; the parsed answer or a failure.
using ApiRequest = std::function<core::Json(const std::string& endpoint, const core::Json& params)>;

// {"limit": 200, "offset": offset, "additional": "true"}, in that key order.
core::Json history_page_params(int offset);

// Exactly one of the two is set (neither when `stopped` ended the download early).
struct HistoryDownload {
  std::optional<core::Json> sales;   // a JSON list of the sales in the order received, at most 2,000
  std::optional<std::string> error;  // "Ошибка загрузки: <kind>: <message>"
};

// Never throws: every failure, also a refused item id or region, becomes `error` and the sales already
// received are dropped. `stopped` is asked before each page; when it says true nothing is returned.
HistoryDownload download_history(const ApiRequest& api_request, std::string_view region,
                                 std::string_view item_id, const std::function<bool()>& stopped = {});

}  // namespace kr::history
