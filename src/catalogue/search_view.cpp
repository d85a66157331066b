// The side bar's item search on the main window: the list of hits for the entry's text, and adding the
// chosen hit to the watchlist before opening it. The ranking and row texts are catalogue/item_search.hpp.
#include <string>
#include <vector>

#include "app/kovra_auction_radar.hpp"
#include "catalogue/item_search.hpp"
#include "market/watch_index.hpp"
#include "radar/watchlist_file.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {

namespace paths = ui::paths;

using tk::Obj;

void KovraAuctionRadar::on_search() {
  catalogue::SearchView view =
      catalogue::search_view(*catalogue.catalogue_state, gui.call({paths::search_entry, "get"}).str());
  gui.call({paths::search_listbox, "delete", 0, "end"});
  catalogue.search_results = std::move(view.results);
  if (view.rows.empty()) return;
  std::vector<Obj> words = {paths::search_listbox, "insert", "end"};
  for (const std::string& row : view.rows) words.emplace_back(row);
  gui.call(words);
}

void KovraAuctionRadar::add_selected_search_result() {
  const std::vector<Obj> selection = gui.call({paths::search_listbox, "curselection"}).elements();
  if (selection.empty()) return;
  const std::int64_t index = selection.front().as_int();
  if (index < 0 || static_cast<std::size_t>(index) >= catalogue.search_results.size())
    return;  // a status row
  const catalogue::ItemRecord& record = *catalogue.search_results[static_cast<std::size_t>(index)];
  const std::string id = record.id, name = record.name;
  if (!market::watch_index_of(radar.watchlist, id)) {
    radar.watchlist.push_back(radar::make_watch_item(id, name));
    save_watchlist();
    refresh_watchlist_ui();
  }
  select_item(id, name);
}

}  // namespace kr
