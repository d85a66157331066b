// The main window object: owns the application state of every feature and is Tk's root window ".".
// Declared once here; each group of operations is defined in the folder its banner names. Everything runs
// on the GUI thread unless a declaration says otherwise; workers reach the object only through poster().
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/auction_connection.hpp"
#include "app/window_poster.hpp"
#include "app/window_setup.hpp"
#include "auction/client/facts.hpp"
#include "calculator/calculator_file.hpp"
#include "catalogue/item_record.hpp"
#include "core/dialogs.hpp"
#include "core/json.hpp"
#include "core/user_file.hpp"
#include "market/display.hpp"
#include "market/market_load.hpp"
#include "net/https_client.hpp"
#include "radar/radar_types.hpp"
#include "tk/tk.hpp"
#include "update/manifest.hpp"

namespace kr {

class KovraAuctionRadar {
 public:
  // ---- app/: construction and start-up sequence ---------------------------------------------------

  // Builds the main window on ".": title, size, initial state, the small data files, styles, layout,
  // the three start-up timers and the catalogue thread. `tk` and `dialogs` must outlive the object.
  KovraAuctionRadar(tk::Tk& tk, app::WindowSetup setup, core::Dialogs& dialogs);
  // Cancels the pending timers and drops every later post, so a late worker result never reaches a dead
  // object. Does not destroy the widgets (the caller owns ".").
  ~KovraAuctionRadar();
  KovraAuctionRadar(const KovraAuctionRadar&) = delete;
  KovraAuctionRadar& operator=(const KovraAuctionRadar&) = delete;

  // For workers: a copyable handle that posts to the GUI thread; a callback arriving after the window is
  // gone is dropped. Workers keep this, never `this`: `poster()([this, r] { show(r); })` is safe.
  app::WindowPoster poster() const { return app::WindowPoster(gui.poster(), alive_); }
  // A one-shot GUI timer that the destructor cancels; its callback never runs after destruction.
  tk::TimerId after(int milliseconds, std::function<void()> fn);
  // Cancels a timer made by after(); a fired or unknown one is ignored.
  void cancel_timer(tk::TimerId id);

  tk::Tk& gui;              // the one interpreter; gui.call({...})
  core::Dialogs& dialogs;
  const app::WindowSetup setup;  // folders, data-file paths, service address, CA bundle

  // Attributes of the start-up state, in the order the constructor sets them (owning folder in brackets).
  std::string region = "RU";                   // (app) auction region, fixed after start-up
  std::atomic<bool> telegram_enabled = false;  // (notify) read from any thread
  std::string telegram_username;               // (notify)
  std::string telegram_bound_at;               // (notify)
  // item_database, search_results, database_ready, item_by_id: catalogue/ section below.
  std::vector<core::Json> watchlist;                          // (radar) WatchItem records exactly as stored
  std::vector<calculator::CalculatorEntry> calculator_items;  // (calculator)
  std::optional<std::string> calculator_window;               // (calculator) Tk path while open
  std::optional<std::string> current_item_id;                 // (market)
  std::optional<std::string> current_item_name;               // (market)
  bool is_loading = false;                                    // (market)
  radar::RadarState radar;                                    // (radar) radar_enabled ... radar_after_id
  std::optional<std::string> main_table_sort_col;             // (ui/main)
  bool main_table_sort_reverse = false;                       // (ui/main)
  struct GlobalScanState {                                    // (scan)
    bool global_scan_running = false;
    bool global_scan_stop = false;
    int global_scan_generation = 0;
    std::vector<core::Json> global_scan_results;
    std::optional<std::string> global_scan_window, global_scan_tree, global_scan_status, global_scan_progress,
        global_threshold_var;
    bool global_auto_enabled = false;
    std::optional<tk::TimerId> global_auto_after_id;
    int global_auto_interval_minutes = 10;
    std::set<std::string> global_seen_deals;
  } scan;
  std::optional<std::string> global_scan_button;  // (ui/main) set by make_ui
  // (auction/client) The one auction client: api_request with api_rate_lock, api_next_request_at and
  // api_request_interval.
  std::shared_ptr<app::AuctionConnection> auction_client;
  // (auction/client) tradeability_cache and tradeability_dirty under their own mutex.
  auction::AuctionFacts facts;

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

  // Widgets made by make_ui (Tk paths; empty until make_ui has run). Constants in ui/main/widget_paths.hpp.
  std::string database_status, update_button, ui_api_state, ui_telegram_state, ui_radar_state,
      ui_update_state, search_entry, search_listbox, custom_limit_entry, radar_button, radar_status,
      check_now_button, sales_history_button, support_button, telegram_button, deals_listbox, deals_hint,
      watchlist_listbox;
  std::string threshold_var, custom_limit_var;  // Tcl variable names
  std::string item_name_label, item_info_label, refresh_button, cheapest_value, median_value,
      deviation_value, difference_value, signal_label, tree;
  // Column key -> plain heading title, in display order.
  std::vector<std::pair<std::string, std::string>> main_tree_headings;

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

  // ---- auction/client/: proxy requests --------------------------------------------------------------

  // ---- catalogue/: item database and search ---------------------------------------------------------

  // item_database, item_by_id and database_ready: published once by the loader thread, which shares the
  // state so that a load still running when the window goes never writes into freed memory.
  std::shared_ptr<catalogue::CatalogueState> catalogue_state = std::make_shared<catalogue::CatalogueState>();
  std::vector<const catalogue::ItemRecord*> search_results;  // the hits shown in the search list, in row order

  // The search list for the entry's text, on every key release and after a catalogue build; and adding
  // the selected hit to the watchlist and opening it (catalogue/search_view.cpp).
  void on_search();
  void add_selected_search_result();

  // ---- market/: item market view --------------------------------------------------------------------

  // Opens an item (the one way to): makes it current, shows its name, id and region, marks it in the
  // watch list, clears the display and starts a load (market/market_view.cpp).
  void select_item(const std::string& item_id, const std::string& item_name);
  // Starts the background load of the current item; does nothing without one or while a load runs. The
  // load thread keeps copies of what it reads and reaches the window only through poster().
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

  // WATCHLIST_FILE; once its read has failed it is never replaced (core::UserFile).
  core::UserFile watchlist_user_file{setup.watchlist_file};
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
  bool telegram_is_ready() const { return telegram_enabled.load(); }
  void open_telegram_settings();  // comes with the settings dialog; does nothing yet
  // The notification service's client (15 s time-outs), shared with the workers that use it.
  std::shared_ptr<const net::HttpsClient> telegram_http;

  // ---- calculator/: calculator file (least needed now) ----------------------------------------------

  // CALCULATOR_FILE; once its read has failed it is never replaced (core::UserFile).
  core::UserFile calculator_user_file{setup.calculator_file};
  std::vector<calculator::CalculatorEntry> load_calculator_items();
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
  bool _update_check_running = false;
  // The update host's client (8 s time-outs), shared with the check thread.
  std::shared_ptr<const net::HttpsClient> update_http;

  // ---- later features: named entry points of the main window's buttons (nothing visible yet) --------

  void open_global_scanner();
  void open_sales_history();
  void open_trade_journal();

 private:
  // app/
  std::shared_ptr<app::WindowLiveness> alive_ = std::make_shared<app::WindowLiveness>();
  std::set<tk::TimerId> timers_;  // made by after(), not yet fired or cancelled
  void run_startup_sequence();
  void start_catalogue_thread();
  void set_label(const std::string& path, const std::string& text, const std::string& colour);
};

}  // namespace kr
