/*
 * Collects sales page by page into a local array that is handed out only when the loop ends
 * normally. One try block surrounds it all, so an exception from a request, the parsing or
 * `stopped` ends as error text.
 */
#include "history/history_download.hpp"

#include <exception>

#include "auction/client/answers.hpp"
#include "auction/client/endpoints.hpp"
#include "history/history_texts.hpp"

namespace kr::history {

core::Json history_page_params(int offset) {
  core::Json params = core::Json::object();
  params["limit"] = PAGE_SIZE;
  params["offset"] = offset;
  params["additional"] = "true";
  return params;
}

HistoryDownload download_history(const ApiRequest& api_request, std::string_view region,
                                 std::string_view item_id, const std::function<bool()>& stopped) {
  try {
    core::Json sales = core::Json::array();
    int offset = 0;
    for (int page_number = 0; page_number < MAX_PAGES; ++page_number) {
      if (stopped && stopped()) return {};
      // Kept as a named value because `page` may refer into it while the sales are copied.
      const core::Json answer =
          api_request(auction::history_endpoint(region, item_id), history_page_params(offset));
      const core::Json& page = auction::extract_list(answer, auction::SALE_LIST_KEYS);
      if (page.empty()) break;
      for (const core::Json& sale : page) sales.push_back(sale);
      // A short page is the last one. With exactly 400 sales both pages are full, so a third
      // request is made and its empty page ends the loop.
      if (page.size() < static_cast<std::size_t>(PAGE_SIZE)) break;
      offset += PAGE_SIZE;
    }
    return {std::move(sales), std::nullopt};
  } catch (...) {
    const auction::ApiErrorInfo info = auction::describe_api_exception(std::current_exception());
    return {std::nullopt, std::string(LOAD_FAILED_PREFIX) + info.type + ": " + info.message};
  }
}

}  // namespace kr::history
