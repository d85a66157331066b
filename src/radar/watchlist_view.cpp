// The watchlist operations of the main window: its file, the side bar's watch list and deals list, the
// personal limit and the discount threshold. Radar control is radar_view.cpp.
#include <algorithm>

#include "app/kovra_auction_radar.hpp"
#include "core/json_array_file.hpp"
#include "core/numbers.hpp"
#include "domain/constants.hpp"
#include "radar/watchlist_file.hpp"
#include "radar/watchlist_rows.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {

namespace paths = ui::paths;

namespace {

// Both limit commands share these texts, so saving and clearing answer a missing selection alike.
constexpr const char* LIMIT_TITLE = "Личный лимит";
constexpr const char* SELECT_FIRST = "Сначала выбери предмет в «Отслеживаемые».";

// The first selected row of a list box, or no value.
std::optional<std::size_t> first_selected_row(tk::Tk& gui, std::string_view listbox) {
  // Tk answers with a list of row indices, which is empty when nothing is selected. Callers still
  // compare the row with their own list's size before using it.
  const auto rows = gui.call({listbox, "curselection"}).elements();
  if (rows.empty()) return std::nullopt;
  const std::int64_t row = rows.front().as_int();
  if (row < 0) return std::nullopt;
  return static_cast<std::size_t>(row);
}

}  // namespace

// Fills the list in memory from the file's outcome. Missing and not_array leave whatever the list
// held before the call, while damaged empties it.
void KovraAuctionRadar::load_watchlist() {
  radar::WatchlistRead read = radar::read_watchlist_file(watchlist_user_file);
  switch (read.status) {
    case radar::WatchlistRead::Status::missing:
    case radar::WatchlistRead::Status::not_array:  // a copy is kept; the start-up then replaces the file
      break;
    case radar::WatchlistRead::Status::damaged:
      radar.watchlist.clear();
      break;
    case radar::WatchlistRead::Status::loaded:
      radar.watchlist = std::move(read.items);
      break;
    case radar::WatchlistRead::Status::unreadable:
      // Told once, in the save dialog's form. The window works with the default item; the file itself is
      // left as it is, so the start-up does not try (and fail) to save it.
      dialogs.show_error("Ошибка", "Не удалось прочитать watchlist.json:\n\n" + read.failure);
      radar.watchlist = {radar::make_watch_item(domain::DEFAULT_ITEM_ID, domain::DEFAULT_ITEM_NAME)};
      break;
  }
}

void KovraAuctionRadar::save_watchlist() {
  // The write throws on failure, so it is handed over as a callable for the helper to run. The
  // list in memory is not rolled back by this method.
  core::save_or_tell(dialogs, "Ошибка", "Не удалось сохранить watchlist.json:\n\n",
                     [this] { radar::write_watchlist_file(watchlist_user_file, radar.watchlist); });
}

void KovraAuctionRadar::refresh_watchlist_ui() {
  // The list may change before the widgets exist; there is nothing to redraw then.
  if (!ui_built_) return;
  // The rows are rebuilt in the order of radar.watchlist, one per record. Selection handling
  // depends on this: row n of the list box is read as record n.
  gui.call({paths::watchlist_listbox, "delete", 0, "end"});
  for (const auto& item : radar.watchlist) {
    const auto id = radar::watch_item_id(item);
    const radar::RadarResult* result = nullptr;
    // A record without an id keeps its row, since skipping it would shift the rows after it; it
    // just has no result to show.
    if (id) {
      const auto found = radar.radar_results.find(*id);
      if (found != radar.radar_results.end()) result = &found->second;
    }
    gui.call({paths::watchlist_listbox, "insert", "end",
              radar::watch_row_text(item, result, radar.radar_threshold)});
  }
}

void KovraAuctionRadar::refresh_deals_ui() {
  // Kept even without widgets, because open_selected_deal looks a row up in this ordered copy, not
  // in radar_deals, whose order may differ.
  radar._deal_rows = radar::order_deals(radar.radar_deals);
  if (ui_built_) {
    gui.call({paths::deals_listbox, "delete", 0, "end"});
    for (const auto& deal : radar._deal_rows)
      gui.call({paths::deals_listbox, "insert", "end", radar::deal_row_text(deal)});
  }
  const radar::HintLook hint = radar::deals_hint(radar._deal_rows.size());
  set_label(paths::deals_hint, hint.text, hint.colour);
}

void KovraAuctionRadar::on_threshold_change() {
  radar::on_threshold_change(radar, _radar_ports());
}

// The pointer goes into radar.watchlist itself so that callers can edit the record in place. It
// must not be kept past a change to the vector, such as an insertion, an erasure or a reload.
core::Json* KovraAuctionRadar::get_selected_watch_item() {
  const auto row = first_selected_row(gui, paths::watchlist_listbox);
  if (!row || *row >= radar.watchlist.size()) return nullptr;
  return &radar.watchlist[*row];
}

// Checks the selection first, then the typed text, and changes the record only after both pass. A
// refused entry leaves the record, the file and the typed text as they were.
void KovraAuctionRadar::save_custom_limit() {
  core::Json* item = get_selected_watch_item();
  if (!item) {
    dialogs.show_info(LIMIT_TITLE, SELECT_FIRST);
    return;
  }
  const radar::LimitInput input =
      radar::parse_limit_input(gui.get_var(std::string(ui::vars::custom_limit_var)).str());
  if (input.status == radar::LimitInput::Status::unreadable) {
    dialogs.show_error(LIMIT_TITLE, "Введи цену числом, например: 25000000");
    return;
  }
  if (input.status == radar::LimitInput::Status::not_positive) {
    dialogs.show_error(LIMIT_TITLE, "Цена должна быть больше нуля.");
    return;
  }
  if (!item->is_object()) return;  // an entry that is not a record carries no limit
  (*item)["max_buy_price"] = input.value;
  save_watchlist();
  // The record keeps the full value while the entry shows its whole part: 1500.75 is stored and
  // "1500" is shown.
  gui.set_var(std::string(ui::vars::custom_limit_var), radar::whole_part_text(input.value));
  refresh_watchlist_ui();
}

void KovraAuctionRadar::clear_custom_limit() {
  core::Json* item = get_selected_watch_item();
  if (!item) {
    dialogs.show_info(LIMIT_TITLE, SELECT_FIRST);
    return;
  }
  // Erasing a key that is absent does nothing, so clearing a record without a limit is harmless.
  if (item->is_object()) item->erase("max_buy_price");
  save_watchlist();
  gui.set_var(std::string(ui::vars::custom_limit_var), "");
  refresh_watchlist_ui();
}

void KovraAuctionRadar::on_watchlist_select() {
  const auto row = first_selected_row(gui, paths::watchlist_listbox);
  if (!row || *row >= radar.watchlist.size()) return;
  // A copy, because select_item runs before the last use below and a reference would depend on the
  // list staying unchanged.
  const core::Json item = radar.watchlist[*row];
  const auto id = radar::watch_item_id(item);
  // Selecting the item already shown does not load it again. With no current item, any readable id
  // counts as different.
  if (id && id != market.current_item_id) select_item(*id, radar::watch_item_name(item));
  // Runs for the current item too, so text typed but not saved is replaced by the stored limit, or
  // by nothing when there is none.
  gui.set_var(std::string(ui::vars::custom_limit_var), radar::limit_entry_text(item));
}

void KovraAuctionRadar::open_selected_deal() {
  const auto row = first_selected_row(gui, paths::deals_listbox);
  if (!row || *row >= radar._deal_rows.size()) return;
  // Copied so that the id and name stay valid if select_item leads to a refresh that replaces
  // _deal_rows.
  const radar::RadarDeal deal = radar._deal_rows[*row];
  select_item(deal.id, deal.name);
}

void KovraAuctionRadar::remove_selected_watchlist() {
  const auto row = first_selected_row(gui, paths::watchlist_listbox);
  if (!row || *row >= radar.watchlist.size()) return;
  // The copy identifies the record after the question, when the row number alone may no longer be
  // right.
  const core::Json item = radar.watchlist[*row];
  if (!dialogs.ask_yes_no("Удаление", "Удалить из отслеживания?\n\n" + radar::watch_item_name(item))) return;
  // The dialog ran an event loop: make sure the row still holds that record, else find it again.
  auto at = *row < radar.watchlist.size() && radar.watchlist[*row] == item
                ? radar.watchlist.begin() + static_cast<std::ptrdiff_t>(*row)
                : std::find(radar.watchlist.begin(), radar.watchlist.end(), item);
  // The record went away while the question was open, so there is nothing left to remove or save.
  if (at == radar.watchlist.end()) return;
  radar.watchlist.erase(at);
  save_watchlist();
  refresh_watchlist_ui();

  const auto id = radar::watch_item_id(item);
  // Removing an item other than the one on display leaves the market view alone.
  if (!id || id != market.current_item_id) return;
  // Cleared before another item is chosen, so the removed one is no longer current when
  // select_item runs.
  market.current_item_id.reset();
  market.current_item_name.reset();
  if (!radar.watchlist.empty()) {
    const auto first_id = radar::watch_item_id(radar.watchlist.front());
    if (first_id) select_item(*first_id, radar::watch_item_name(radar.watchlist.front()));
    return;
  }
  // Reached when the list has become empty: the labels return to their unselected texts and the
  // market display is cleared.
  if (ui_built_) gui.call({paths::item_name_label, "configure", "-text", "Выберите предмет"});
  if (ui_built_) gui.call({paths::item_info_label, "configure", "-text", "Регион: " + region});
  clear_market_display();
}

}  // namespace kr
