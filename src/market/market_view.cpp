// The item market view on the main window: opening an item, one background load at a time, and showing
// its result or its failure. The load thread reads only copies (client, region, item id) and hands its
// outcome back through poster(); a result for an item that is no longer current is dropped.
#include "app/kovra_auction_radar.hpp"
#include "core/failure.hpp"
#include "market/market_load.hpp"
#include "market/watch_index.hpp"

namespace kr {

using tk::Obj;

void KovraAuctionRadar::select_item(const std::string& item_id, const std::string& item_name) {
  current_item_id = item_id;
  current_item_name = item_name;
  gui.call({item_name_label, "configure", "-text", item_name});
  gui.call({item_info_label, "configure", "-text", "ID: " + item_id + "   |   Регион: " + region});
  if (const auto row = market::watch_index_of(watchlist, item_id)) {
    const Obj index(static_cast<long long>(*row));
    gui.call({watchlist_listbox, "selection", "clear", 0, "end"});
    gui.call({watchlist_listbox, "selection", "set", index});
    gui.call({watchlist_listbox, "see", index});
  }
  clear_market_display();
  refresh();
}

void KovraAuctionRadar::refresh() {
  if (!current_item_id || current_item_id->empty() || is_loading) return;
  is_loading = true;
  gui.call({refresh_button, "configure", "-state", "disabled", "-text", "ЗАГРУЗКА..."});
  tk::start_worker(
      [this, post = poster(), api = _market_api_request(), region = region, item_id = *current_item_id] {
        market::MarketLoadResult outcome = market::load_market_data(api, region, item_id);
        // `this` is reached only inside the post, which is dropped once the window is gone.
        post([this, item_id, outcome = std::move(outcome)] {
          if (outcome.summary)
            finish_market_load(item_id, *outcome.summary);
          else
            show_error(item_id, outcome.error.value_or(""));
        });
      });
}

void KovraAuctionRadar::clear_market_display() {
  _show_market_labels(market::loading_display());
  gui.call({tree, "delete", gui.call({tree, "children", ""})});
}

void KovraAuctionRadar::show_error(const std::string& requested_id, const std::string& error) {
  _end_market_loading();
  if (current_item_id != requested_id) return refresh();
  set_label(ui_api_state, market::API_ERROR_TEXT, market::API_ERROR_COLOUR);
  set_label(signal_label, market::ERROR_SIGNAL_TEXT, market::ERROR_SIGNAL_COLOUR);
  dialogs.show_error(market::ERROR_DIALOG_TITLE, market::error_dialog_text(error));
}

void KovraAuctionRadar::finish_market_load(const std::string& requested_id,
                                           const market::MarketSummary& result) {
  _end_market_loading();
  if (current_item_id != requested_id) return refresh();
  set_label(ui_api_state, market::API_CONNECTED_TEXT, market::API_CONNECTED_COLOUR);
  const market::MarketDisplay display = market::market_display(result);
  _show_market_labels(display);
  _fill_lots_table(display.rows);
  if (main_table_sort_col) _apply_main_table_sort();
}

void KovraAuctionRadar::_end_market_loading() {
  is_loading = false;
  gui.call({refresh_button, "configure", "-state", "normal", "-text", "ОБНОВИТЬ"});
}

void KovraAuctionRadar::_show_market_labels(const market::MarketDisplay& display) {
  const std::pair<const std::string*, const market::LabelLook*> labels[] = {
      {&cheapest_value, &display.cheapest},
      {&median_value, &display.median},
      {&deviation_value, &display.deviation},
      {&difference_value, &display.difference},
      {&signal_label, &display.signal}};
  for (const auto& [path, look] : labels) {
    if (look->colour)
      gui.call({*path, "configure", "-text", look->text, "-fg", *look->colour});
    else
      gui.call({*path, "configure", "-text", look->text});
  }
}

market::ApiRequest KovraAuctionRadar::_market_api_request() const {
  return [connection = auction_client](const std::string& endpoint, const core::Json& params) {
    if (!connection) throw core::runtime_error(auction::API_UNREACHABLE_MESSAGE);
    return connection->api.api_request(endpoint, params);
  };
}

}  // namespace kr
