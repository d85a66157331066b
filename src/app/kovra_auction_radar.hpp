// The main window object: owns the application state of every feature and is Tk's root window ".".
// Declared once here; each group of operations is defined in the folder its banner names. Everything runs
// on the GUI thread unless a declaration says otherwise; workers reach the object only through post().
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/window_setup.hpp"
#include "calculator/calculator_file.hpp"
#include "core/dialogs.hpp"
#include "core/json.hpp"
#include "radar/radar_types.hpp"
#include "tk/tk.hpp"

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

  // From any thread: runs fn on the GUI thread unless the window is gone by then.
  void post(std::function<void()> fn);
  // A one-shot GUI timer that the destructor cancels; its callback never runs after destruction.
  tk::TimerId after(int milliseconds, std::function<void()> fn);

  tk::Tk& gui;              // the one interpreter; gui.call({...})
  core::Dialogs& dialogs;
  const app::WindowSetup setup;  // folders, data-file paths, service address, CA bundle

  // Attributes of the start-up state, in the order the constructor sets them (owner in brackets).
  std::string region = "RU";                    // (1) auction region, fixed after start-up
  std::atomic<bool> telegram_enabled = false;   // (9) read from any thread
  std::string telegram_username;                // (9)
  std::string telegram_bound_at;                // (9)
  // item_database, search_results, database_ready, item_by_id: catalogue/ section below.
  std::vector<core::Json> watchlist;            // (6) WatchItem records exactly as stored
  std::vector<calculator::CalculatorEntry> calculator_items;  // (12)
  std::optional<std::string> calculator_window;              // (12) Tk path while open
  std::optional<std::string> current_item_id;                // (5)
  std::optional<std::string> current_item_name;              // (5)
  bool is_loading = false;                                    // (5)
  radar::RadarState radar;                                    // (6) radar_enabled ... radar_after_id
  std::optional<std::string> main_table_sort_col;             // (2)
  bool main_table_sort_reverse = false;                       // (2)
  struct GlobalScanState {                                    // (7, 8)
    bool global_scan_running = false;
    bool global_scan_stop = false;
    int global_scan_generation = 0;
    std::vector<core::Json> global_scan_results;
    std::optional<std::string> global_scan_window, global_scan_tree, global_scan_status,
        global_scan_progress, global_threshold_var;
    bool global_auto_enabled = false;
    std::optional<tk::TimerId> global_auto_after_id;
    int global_auto_interval_minutes = 10;
    std::set<std::string> global_seen_deals;
  } scan;
  std::optional<std::string> global_scan_button;  // (2) set by make_ui
  // api_rate_lock, api_next_request_at, api_request_interval: auction/client/ section below.
  // tradeability_cache, tradeability_dirty: auction/client/ section below.

  // ---- ui/main/: styles, banner, layout, cards, lots table -----------------------------------------

  // ---- auction/client/: proxy requests --------------------------------------------------------------

  // ---- catalogue/: item database and search ---------------------------------------------------------

  // ---- market/: item market view --------------------------------------------------------------------

  // Opens an item in the market view. For now it records the current item; the market view completes it.
  void select_item(const std::string& item_id, const std::string& item_name);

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
  bool telegram_is_ready() const { return telegram_enabled.load(); }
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
  void _update_check_done(const core::Json& manifest, bool silent);
  bool _update_check_running = false;

  // ---- later features: named entry points of the main window's buttons (nothing visible yet) --------

  void open_global_scanner();
  void open_sales_history();
  void open_trade_journal();

 private:
  // app/
  struct Liveness;
  std::shared_ptr<Liveness> alive_;
  std::vector<tk::TimerId> timers_;
  void run_startup_sequence();
  void start_catalogue_thread();
  void set_label(const std::string& path, const std::string& text, const std::string& colour);
};

}  // namespace kr
