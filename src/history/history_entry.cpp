// The main window's entry point of the sales history: every press opens a new window; a window the user
// closes leaves the list once its <Destroy> has run to the end.
#include "app/kovra_auction_radar.hpp"
#include "auction/client/api_client.hpp"
#include "core/failure.hpp"
#include "history/history_window.hpp"

namespace kr {

void KovraAuctionRadar::open_sales_history() {
  history::ApiRequest api = [connection = clients.auction](const std::string& endpoint,
                                                           const core::Json& params) {
    if (!connection) throw core::runtime_error(auction::API_UNREACHABLE_MESSAGE);
    return connection->api.api_request(endpoint, params);
  };
  auto window = std::make_shared<history::HistoryWindow>(gui, dialogs, ++history.opened,
                                                         catalogue.catalogue_state, region, std::move(api));
  const std::string top = window->top();
  history.windows.add(gui, top, std::move(window));
}

}  // namespace kr
