// The main window object: owns the application state of every feature and is Tk's root window ".".
// Declared once here as an index: each banner names the folder where its operations are defined, and each
// subsystem's state is one plain struct of that folder. Everything runs on the GUI thread; workers get
// copies of what they read and reach the window only through `scope` (its poster, its Background jobs).
// Widget paths are the constants of ui/main/widget_paths.hpp; the secondary windows are objects of their
// own with scopes of their own (docs/architecture.md, "A new window").
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/clients.hpp"
#include "app/window_setup.hpp"
#include "auction/client/facts.hpp"
#include "calculator/calculator_state.hpp"
#include "calculator/calculator_window.hpp"
#include "catalogue/search_state.hpp"
#include "core/dialogs.hpp"
#include "core/json.hpp"
#include "core/user_file.hpp"
#include "history/history_windows.hpp"
#include "journal/journal_window.hpp"
#include "market/display.hpp"
#include "market/market_load.hpp"
#include "market/market_state.hpp"
#include "notify/deal_queue.hpp"
#include "notify/telegram_client.hpp"
#include "notify/telegram_dialog.hpp"
#include "notify/telegram_state.hpp"
#include "radar/alert_window.hpp"
#include "radar/radar_control.hpp"
#include "radar/radar_types.hpp"
#include "scan/window/scan_rows.hpp"
#include "tk/background.hpp"
#include "tk/scope.hpp"
#include "tk/tk.hpp"
#include "tk/window_list.hpp"
#include "ui/main/lots_table_state.hpp"
#include "update/manifest.hpp"
#include "update/update_state.hpp"

namespace kr {
namespace scan::engine {
class GlobalScan;
}
namespace scan::window {
class ScannerWindow;
}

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
  bool ui_ready() const { return ui_built_; }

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
  // ---- radar/: watchlist, radar control, the radar check and its alerts ---------------------------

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
  // Radar control (radar/radar_view.cpp over radar/radar_control.hpp): the switch, a check now, and the
  // scheduled cycle, which the next-cycle timer also calls.
  void toggle_radar();
  void start_radar();
  void stop_radar();
  void check_radar_now();
  void run_radar_cycle();
  // Rings the bell and opens one deal alert window (radar/alert_window.hpp); returns at once. One alert
  // opens per turn of the event loop: the first at once, those shown in the same turn after it in order,
  // one at each of the next turns, so that many alerts never hold up the window together.
  void show_radar_alert(const radar::RadarAlert& alert);

 private:  // radar/
  // The end of a check, on the GUI thread: results, deals, lists, alerts, summary line, next cycle.
  void _finish_radar_cycle(const radar::RadarOutcome& outcome);
  radar::RadarPorts _radar_ports();
  // Opens the oldest waiting alert, if any, and keeps the others waiting until the next turn.
  void open_next_radar_alert();
  // Starts the check's thread on copies (snapshot, client, region, catalogue, shared radar state).
  void _start_radar_worker(std::vector<radar::RadarItem> items, bool scheduled);

 public:
  // ---- notify/: Telegram link state, deal queue and settings dialog ---------------------------------

  // The answer (a JSON object) or no value with the failure text; called on the GUI thread.
  using TelegramStatusCallback = std::function<void(std::optional<core::Json>, std::optional<std::string>)>;
  // One status check on a worker; records the answer (_set_telegram_state), then calls `callback`.
  void refresh_telegram_status_async(TelegramStatusCallback callback = {});
  // Whether an account is linked; any thread, sends nothing.
  bool telegram_is_ready() const { return telegram.telegram_enabled->load(); }
  // Sends a text to the linked account; true when delivered. Blocks: background threads only.
  bool send_telegram_message(const std::string& text) const;
  // Queues a deal record (RadarDeal or GlobalDeal as JSON: name, qlt, ptn, cheapest, median, deviation,
  // history_count) for the next batched message; dropped when no account is linked. Any thread.
  void queue_global_deal_telegram(const core::Json& deal);
  // Starts the sender of one batch (dropped when empty or not linked); returns at once. Any thread.
  void send_global_deals_to_telegram(std::vector<core::Json> deals) const;
  // A new settings dialog on every call (notify/telegram_dialog.hpp).
  void open_telegram_settings();
  // The relay's client, address and this installation's secret, for a worker to copy.
  notify::RelayConnection telegram_relay() const;
  tk::WindowList<notify::TelegramDialog> telegram_dialogs;  // every open one
  std::shared_ptr<notify::DealQueue> telegram_deals;        // made at start-up

 private:  // notify/
  // Records the link state and repaints the status strip's label: after every status check's answer, and
  // from the settings dialog.
  void _set_telegram_state(bool bound, const std::string& username = {}, const std::string& bound_at = {});
  // Loads the installation's secret and makes the deal queue; once, before anything is queued.
  void _init_telegram();

 public:
  // ---- calculator/: calculator entries, their file and the calculator window -----------------------

  // CALCULATOR_FILE; once its read has failed it is never replaced (core::UserFile).
  core::UserFile calculator_user_file{setup.calculator_file};
  std::vector<calculator::CalculatorEntry> load_calculator_items();
  void save_calculator_items();
  void add_current_to_calculator();
  // `item`: "id", "name" and optionally "image_id".
  void add_calculator_item(const core::Json& item);
  // Opens the calculator window, or raises, focuses and refreshes the open one.
  void open_calculator();
  // The window while it exists (its object stays until the next open_calculator after it was closed).
  std::unique_ptr<calculator::CalculatorWindow> calculator_window;

  // ---- journal/: trade journal --------------------------------------------------------------------------

  // Opens the journal window, or raises the open one (one window, so no two lists overwrite each other).
  void open_trade_journal();
  std::unique_ptr<journal::JournalWindow> trade_journal_window;

  // ---- update/: update check, download and the installer's start (update/update_view.cpp) ------------

  // The flow itself is update/updater.hpp over `update_check`; the installer's start and the program's
  // close go through setup.installer_hooks.
  void check_for_updates_async(bool silent = false);

 private:  // update/: the flow's steps on the GUI thread, posted by the check's and the download's workers
  class UpdateWindowPorts;  // the updater's surroundings on the main window (update_view.cpp)
  void _update_check_failed(const std::string& error, bool silent);
  void _update_check_done(const update::UpdateManifest& manifest, bool silent);
  void _update_download_failed(const std::string& error);
  void _launch_verified_update(const std::filesystem::path& path);

 public:
  // ---- scan/engine/: whole-auction scan (scan_entry_points.cpp; the work is scan::engine::GlobalScan) ---

  // The scan engine with its state (flags, results, filters, seen deals); made on first use.
  scan::engine::GlobalScan& global_scan_engine();
  void start_global_scan();
  void stop_global_scan();
  void toggle_global_auto_scan();
  void ensure_global_filter_vars();
  std::size_t count_global_filtered_items();

  // ---- scan/window/: the scanner window (scan/window/scanner_entry.cpp) ------------------------------

  // Opens the scanner window, or restores and raises the open one.
  void open_global_scanner();
  scan::window::ResultSort global_result_sort;  // the results table's user sort, kept across openings
  // Opens one more scan history window (scan/window/scan_history_window.cpp); nothing of it is kept.
  void open_scan_snapshots();

  // ---- history/: sales-history windows ---------------------------------------------------------------

  // Opens a new sales-history window on every press (history/history_entry.cpp).
  void open_sales_history();
  history::HistoryWindows history;  // every open sales-history window

 private:  // app/
  void run_startup_sequence();
  void start_catalogue_thread();
  void set_label(std::string_view path, const std::string& text, const std::string& colour);
  bool ui_built_ = false;
  std::string wheel_command_;  // the side bar's wheel command, bound to "all" while the pointer is inside

 public:
  // The window's commands, timers and posts; closed first when the object goes (declared after every
  // member its callbacks use). Background work of the window reports back through these.
  tk::Scope scope;
  tk::Background market_loads{scope};      // market/: the current item's load, one at a time
  tk::Background telegram_checks{scope};   // notify/: status checks
  tk::Background update_checks{scope};     // update/: the manifest check
  tk::Background update_downloads{scope};  // update/: the installer's download
  tk::Background radar_checks{scope};      // radar/: the one radar check at a time
  // radar/: the open deal alerts; after the scope, so they close before it.
  tk::WindowList<radar::RadarAlertWindow> radar_alerts;
  // scan/engine/: goes first, waiting for its coordinator threads while everything they use still lives;
  // its GUI callbacks check that it is alive.
  std::unique_ptr<scan::engine::GlobalScan> global_scan;
  // scan/window/: the scanner window of the last opening (its toplevel may be closed); goes before the
  // engine, taking itself back from it.
  std::unique_ptr<scan::window::ScannerWindow> global_scanner;
};

}  // namespace kr
