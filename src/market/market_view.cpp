// The item market view on the main window: opening an item, one background load at a time, and showing
// its result or its failure. The load thread reads only copies (client, region, item id) and hands its
// outcome back through market_loads; a result for an item that is no longer current only starts the
// current item's load.
#include "app/kovra_auction_radar.hpp"
#include "core/failure.hpp"
#include "market/market_load.hpp"
#include "market/watch_index.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {

namespace paths = ui::paths;

using tk::Obj;

// The current item is stored before refresh, which reads it to decide what to load. If another
// item's load is still running, refresh returns at once, and this item is loaded when that one
// ends.
void KovraAuctionRadar::select_item(const std::string& item_id, const std::string& item_name) {
  market.current_item_id = item_id;
  market.current_item_name = item_name;
  gui.call({paths::item_name_label, "configure", "-text", item_name});
  gui.call({paths::item_info_label, "configure", "-text", "ID: " + item_id + "   |   Регион: " + region});
  // An item outside the watchlist leaves the list's selection as it was. The old selection is
  // cleared first because Tk's "selection set" adds to what is already selected.
  if (const auto row = market::watch_index_of(radar.watchlist, item_id)) {
    const Obj index(static_cast<long long>(*row));
    gui.call({paths::watchlist_listbox, "selection", "clear", 0, "end"});
    gui.call({paths::watchlist_listbox, "selection", "set", index});
    gui.call({paths::watchlist_listbox, "see", index});
  }
  // Removes the previous item's figures so they do not stand under the new name while the load
  // runs.
  clear_market_display();
  refresh();
}

// Does nothing without an open item or while a load runs. The figures on show are not cleared
// here, so refreshing the same item keeps them until the new result arrives.
void KovraAuctionRadar::refresh() {
  if (!market.current_item_id || market.current_item_id->empty() || market.is_loading) return;
  market.is_loading = true;
  gui.call({paths::refresh_button, "configure", "-state", "disabled", "-text", "ЗАГРУЗКА..."});
  // The first function gets its own copies, since the user may open another item meanwhile. The
  // item id travels with the outcome, so the second function can tell whose result it is.
  market_loads.start(
      [api = _market_api_request(), region = region,
       item_id = *market.current_item_id](const tk::StopToken&) {
        return std::make_pair(item_id, market::load_market_data(api, region, item_id));
      },
      [this](std::pair<std::string, market::MarketLoadResult> done) {
        const auto& [item_id, outcome] = done;
        if (outcome.summary)
          finish_market_load(item_id, *outcome.summary);
        else
          show_error(item_id, outcome.error.value_or(""));
      });
}

void KovraAuctionRadar::clear_market_display() {
  _show_market_labels(market::loading_display());
  gui.call({paths::tree, "delete", gui.call({paths::tree, "children", ""})});
}

// Loading is ended first, because refresh returns at once while is_loading is set. A failure for
// an item no longer open is dropped without a dialog. For the current item the cards and the table
// stay as they are, and only the two status labels change.
void KovraAuctionRadar::show_error(const std::string& requested_id, const std::string& error) {
  _end_market_loading();
  if (market.current_item_id != requested_id) return refresh();
  set_label(paths::ui_api_state, market::API_ERROR_TEXT, market::API_ERROR_COLOUR);
  set_label(paths::signal_label, market::ERROR_SIGNAL_TEXT, market::ERROR_SIGNAL_COLOUR);
  dialogs.show_error(market::ERROR_DIALOG_TITLE, market::error_dialog_text(error));
}

// If A is loading and the user opens B and then C, A's result is dropped and only C is loaded. If
// the user has gone back to A by then, the result matches and is shown.
void KovraAuctionRadar::finish_market_load(const std::string& requested_id,
                                           const market::MarketSummary& result) {
  _end_market_loading();
  if (market.current_item_id != requested_id) return refresh();
  set_label(paths::ui_api_state, market::API_CONNECTED_TEXT, market::API_CONNECTED_COLOUR);
  const market::MarketDisplay display = market::market_display(result);
  _show_market_labels(display);
  _fill_lots_table(display.rows);
  // The new rows arrive in price-per-unit order, so a column order the user chose has to be
  // applied again after each fill.
  if (lots_table.main_table_sort_col) _apply_main_table_sort();
}

// Undoes what refresh set. Both outcomes must pass through here, or the button stays disabled and
// no further load can start.
void KovraAuctionRadar::_end_market_loading() {
  market.is_loading = false;
  gui.call({paths::refresh_button, "configure", "-state", "normal", "-text", "ОБНОВИТЬ"});
}

// A look without a colour leaves "-fg" out of the call, so the label keeps its present one. The
// table pairs paths with pointers into `display` and is used only within this call.
void KovraAuctionRadar::_show_market_labels(const market::MarketDisplay& display) {
  const std::pair<std::string_view, const market::LabelLook*> labels[] = {
      {paths::cheapest_value, &display.cheapest},
      {paths::median_value, &display.median},
      {paths::deviation_value, &display.deviation},
      {paths::difference_value, &display.difference},
      {paths::signal_label, &display.signal}};
  for (const auto& [path, look] : labels) {
    if (look->colour)
      gui.call({path, "configure", "-text", look->text, "-fg", *look->colour});
    else
      gui.call({path, "configure", "-text", look->text});
  }
}

// The connection is captured when the load starts, so a later change of clients.auction counts
// from the next load. A missing one throws only when the request is made, inside
// load_market_data's try, and so reaches the user through show_error.
market::ApiRequest KovraAuctionRadar::_market_api_request() const {
  return [connection = clients.auction](const std::string& endpoint, const core::Json& params) {
    if (!connection) throw core::runtime_error(auction::API_UNREACHABLE_MESSAGE);
    return connection->api.api_request(endpoint, params);
  };
}

}  // namespace kr
