// The main window's entry point of the sales history: every press opens a new window; a window the user
// closes leaves the list once its <Destroy> has run to the end.
#include <algorithm>

#include "app/kovra_auction_radar.hpp"
#include "auction/client/api_client.hpp"
#include "core/failure.hpp"
#include "history/history_window.hpp"

namespace kr {

void KovraAuctionRadar::open_sales_history() {
  if (history.closed_command.empty()) {
    history.closed_command = scope.command("history_closed", [this](tk::Args args) {
      if (args.empty() || !scope.open()) return tk::Obj();
      const std::string closed = args[0].str();
      scope.after(0, [this, closed] {
        std::erase_if(history.windows,
                      [&](const std::unique_ptr<history::HistoryWindow>& w) { return w->top() == closed; });
      });
      return tk::Obj();
    });
  }
  history::ApiRequest api = [connection = clients.auction](const std::string& endpoint,
                                                           const core::Json& params) {
    if (!connection) throw core::runtime_error(auction::API_UNREACHABLE_MESSAGE);
    return connection->api.api_request(endpoint, params);
  };
  auto window = std::make_unique<history::HistoryWindow>(gui, dialogs, ++history.opened,
                                                         catalogue.catalogue_state, region, std::move(api));
  gui.call({"bind", window->top(), "<Destroy>", history.closed_command + " %W"});
  history.windows.push_back(std::move(window));
}

}  // namespace kr
