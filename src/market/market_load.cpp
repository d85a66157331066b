// load_market_data: two requests in order, the lists out of the answers, the summary.
#include "market/market_load.hpp"

#include <exception>

#include "auction/client/answers.hpp"
#include "auction/client/endpoints.hpp"
#include "core/failure.hpp"

namespace kr::market {

namespace {

// Takes the exception as a pointer so that the single catch-all below can pass on a failure of
// whatever type.
std::string failure_text(std::exception_ptr failure) {
  const auction::ApiErrorInfo info = auction::describe_api_exception(failure);
  return info.type + ": " + info.message;
}

}  // namespace

MarketLoadResult load_market_data(const ApiRequest& api_request, std::string_view region,
                                  std::string_view item_id) {
  // Building the endpoints, both requests and the calculation all sit inside the try, so a failure
  // in either request discards the whole load. If the lots request fails, the sales are not
  // requested.
  try {
    // This order is by the price of the whole lot; calculate_market sorts again per unit, where
    // 1300 for 2 (650 each) comes before 700 for 1.
    const core::Json lots_answer =
        api_request(auction::lots_endpoint(region, item_id),
                    {{"limit", 200}, {"offset", 0}, {"sort", "buyout_price"}, {"order", "asc"}});
    const core::Json sales_answer =
        api_request(auction::history_endpoint(region, item_id), {{"limit", 200}, {"offset", 0}});
    return {calculate_market(auction::extract_list(lots_answer, auction::LOT_LIST_KEYS),
                             auction::extract_list(sales_answer, auction::SALE_LIST_KEYS)),
            std::nullopt};
  } catch (...) {
    return {std::nullopt, failure_text(std::current_exception())};
  }
}

}  // namespace kr::market
