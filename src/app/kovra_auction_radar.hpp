// The main window object: owns the application state of every feature and is Tk's root window ".".
// Declared once here as an index: each banner names the folder where its operations are defined, and each
// subsystem's state is one plain struct of that folder. Everything runs on the GUI thread; workers get
// copies of what they read and reach the window only through `scope` (its poster, its Background jobs).
// Widget paths are the constants of ui/main/widget_paths.hpp; the secondary windows are objects of their
// own with scopes of their own (docs/architecture.md, "A new window").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/clients.hpp"
#include "app/window_setup.hpp"
#include "auction/client/facts.hpp"
#include "calculator/calculator_state.hpp"
#include "catalogue/search_state.hpp"
#include "core/dialogs.hpp"
#include "core/json.hpp"
#include "history/history_windows.hpp"
#include "market/display.hpp"
#include "market/market_load.hpp"
#include "market/market_state.hpp"
#include "notify/telegram_state.hpp"
#include "radar/radar_types.hpp"
#include "tk/background.hpp"
#include "tk/scope.hpp"
#include "tk/tk.hpp"
#include "ui/main/lots_table_state.hpp"
#include "update/manifest.hpp"
#include "update/update_state.hpp"

namespace kr {

class KovraAuctionRadar {
 public:
  // ---- app/: construction and start-up sequence ---------------------------------------------------

  // Builds the main window on ".": title, size, initial state, the small data files, styles, layout,
  // the three start-up timers and the catalogue thread. `tk` and `dialogs` must outlive the object.
  KovraAuctionRadar(tk::Tk& tk, app::WindowSetup setup, core::Dialogs& dialogs);
  // Closes the scope: the window's commands are deleted, its timers cancelled and every later worker
  // result dropped. Does not destroy the widgets (the caller owns ".").
  ~KovraAuctionRadar();
  KovraAuctionRadar(const KovraAuctionRadar&) = delete;
  KovraAuctionRadar& operator=(const KovraAuctionRadar&) = delete;

  // A one-shot GUI timer of the window's scope; cancel_timer of a fired or unknown one is ignored.
  tk::TimerId after(int milliseconds, std::function<void()> fn) {
    return scope.after(milliseconds, std::move(fn));
  }
  void cancel_timer(tk::TimerId id) { scope.cancel(id); }
  // True once make_ui has built the widgets.
  bool ui_ready() const { return ui_built; }

  tk::Tk& gui;  // the one interpreter; gui.call({...})
  core::Dialogs& dialogs;
  const app::WindowSetup setup;  // folders, data-file paths, service address, CA bundle
  std::string region = "RU";     // auction region from config.ini, fixed after start-up
  app::Clients clients;          // the HTTPS clients of the auction proxy, Telegram relay and update host
  auction::AuctionFacts facts;   // (auction/client) tradeability cache and fact files, own mutex

  // State per subsystem, each in its folder's plain struct.
  catalogue::SearchState catalogue;        // catalogue/
  market::MarketViewState market;          // market/
  ui::LotsTableState lots_table;           // ui/main/
  radar::RadarState radar;                 // radar/: watchlist, radar results and deals
  notify::TelegramState telegram;          // notify/
  calculator::CalculatorState calculator;  // calculator/
  update::UpdateCheckState update_check;   // update/

  // ---- ui/main/: styles, banner, layout, cards, lots table -----------------------------------------

  // Theme "clam" and the named ttk styles; once, before make_ui.
  void make_styles();
  // Lays the embedded banner over the whole of the plain frame `parent` and rescales it to the frame on
  // every size change. Returns the backdrop label's path. Create the parent's other children afterwards.
  std::string zone_banner(const std::string& parent);
  // Builds every widget of the main window and wires its commands; once, after make_styles.
  void make_ui();
  // One statistics card in grid column `col` of `parent`; returns its value label's path.
  std::string card(const std::string& parent, int col, const std::string& title);
  // Sorts the lots table on a click on the heading of column `col` (a key of ui::LOTS_COLUMNS).
  void sort_main_table(const std::string& col);
  // The side bar's application-wide wheel binding, present while the pointer is inside it.
  void bind_wheel();
  void unbind_wheel();
  // One wheel event over the side bar: one unit up for a delta above 0, else one unit down.
  void sidebar_wheel(long delta);
  // Opens setup.support_contact_url in the default web browser; returns at once.
  void open_support_contact();

 private:  // ui/main/ building steps of make_ui
  void _make_header();
  void _make_status_strip();
  void _make_sidebar();
  void _make_search_section();
  void _make_radar_box();
  void _make_deals_box();
  void _make_watch_panel();
  void _make_content();
  void _make_item_panel();
  void _make_lots_table();

 public:
  // ---- catalogue/: item database and search ---------------------------------------------------------

  // The search list for the entry's text, on every key release and after a catalogue build; and adding
  // the selected hit to the watchlist and opening it (catalogue/search_view.cpp).
  void on_search();
  void add_selected_search_result();

  // ---- market/: item market view --------------------------------------------------------------------

  // Opens an item (the one way to): makes it current, shows its name, id and region, marks it in the
  // watch list, clears the display and starts a load (market/market_view.cpp).
  void select_item(const std::string& item_id, const std::string& item_name);
  // Starts the background load of the current item; does nothing without one or while a load runs. The
  // load works on copies (client, region, item id) and reports back through market_loads.
  void refresh();
  // Dashes on the cards, "Получаю данные..." on the signal line, an empty lots table.
  void clear_market_display();
  // A load's failure or result, on the GUI thread. Both end the loading state first; for an item that is
  // no longer current they only start the current item's load.
  void show_error(const std::string& requested_id, const std::string& error);
  void finish_market_load(const std::string& requested_id, const market::MarketSummary& result);

 private:  // market/ helpers (market_view.cpp, lots_table.cpp)
  // api_request of the window's one auction client, for the load thread (keeps the client alive).
  market::ApiRequest _market_api_request() const;
  void _end_market_loading();
  void _show_market_labels(const market::MarketDisplay& display);
  void _fill_lots_table(const std::vector<market::LotRow>& rows);
  // Orders the rows by the stored sort column and direction and marks the headings (sort_main_table's
  // work after its direction step); the stored state is not changed.
  void _apply_main_table_sort();

 public:
  // ---- radar/: watchlist (least needed now) ---------------------------------------------------------

  void load_watchlist();
  void save_watchlist();
  void refresh_watchlist_ui();
  void refresh_deals_ui();
  void on_threshold_change();
  void save_custom_limit();
  void clear_custom_limit();
  void on_watchlist_select();
  void remove_selected_watchlist();
  void open_selected_deal();
  // The watchlist record of the selected row, or nullptr. The pointer is the list's own record.
  core::Json* get_selected_watch_item();
  // Radar control comes with the radar; until then these do nothing.
  void toggle_radar();
  void check_radar_now();

  // ---- notify/: Telegram link state (least needed now) ----------------------------------------------

  // The answer (a JSON object) or no value with the failure text; called on the GUI thread.
  using TelegramStatusCallback = std::function<void(std::optional<core::Json>, std::optional<std::string>)>;
  void refresh_telegram_status_async(TelegramStatusCallback callback = {});
  void _set_telegram_state(bool bound, const std::string& username = {}, const std::string& bound_at = {});
  bool telegram_is_ready() const { return telegram.telegram_enabled.load(); }
  void open_telegram_settings();  // comes with the settings dialog; does nothing yet

  // ---- calculator/: calculator file (least needed now) ----------------------------------------------

  std::vector<calculator::CalculatorEntry> load_calculator_items() const;
  void save_calculator_items();
  void add_current_to_calculator();
  // `item`: "id", "name" and optionally "image_id".
  void add_calculator_item(const core::Json& item);
  void open_calculator();  // comes with the calculator window; does nothing yet

  // ---- update/: update check (least needed now) -----------------------------------------------------

  void check_for_updates_async(bool silent = false);
  void _update_check_failed(const std::string& error, bool silent);
  void _update_check_done(const update::UpdateManifest& manifest, bool silent);
  // The download and start of the installer come with the updater; until then a "yes" does nothing.
  void start_update_download(const update::UpdateManifest& manifest);

  // ---- later features: named entry points of the main window's buttons (nothing visible yet) --------

  void open_global_scanner();
  void open_trade_journal();

  // ---- history/: sales-history windows ---------------------------------------------------------------

  // Opens a new sales-history window on every press (history/history_entry.cpp).
  void open_sales_history();
  history::HistoryWindows history;  // every open sales-history window

 private:  // app/
  void run_startup_sequence();
  void start_catalogue_thread();
  void set_label(std::string_view path, const std::string& text, const std::string& colour);
  bool ui_built = false;
  std::string wheel_command;  // the side bar's wheel command, bound to "all" while the pointer is inside

 public:
  // The window's commands, timers and posts; closed first when the object goes (declared after every
  // member its callbacks use). Background work of the window reports back through these.
  tk::Scope scope;
  tk::Background market_loads{scope};     // market/: the current item's load, one at a time
  tk::Background telegram_checks{scope};  // notify/: status checks
  tk::Background update_checks{scope};    // update/: the manifest check
};

}  // namespace kr
