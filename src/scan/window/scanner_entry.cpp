// The main window's entry point of the scanner window: one window at a time, raised when it is open,
// built afresh (default settings, empty table) otherwise.
#include "app/kovra_auction_radar.hpp"
#include "scan/window/scanner_window.hpp"

namespace kr {

void KovraAuctionRadar::open_global_scanner() {
  if (global_scanner && global_scanner->is_open()) {
    global_scanner->raise();
    return;
  }
  global_scanner.reset();  // a closed window, or one whose toplevel went without closing
  scan::window::ScannerWindow::Hooks hooks;
  hooks.zone_banner = [this](const std::string& frame) { return zone_banner(frame); };
  hooks.sort = &global_result_sort;
  hooks.open_telegram = [this] { open_telegram_settings(); };
  hooks.open_history = [this] { open_scan_snapshots(); };
  hooks.open_item = [this](const std::string& item_id, const std::string& name) {
    select_item(item_id, name);
    gui.call({"wm", "deiconify", "."});
    gui.call({"raise", "."});
  };
  global_scanner = std::make_unique<scan::window::ScannerWindow>(gui, global_scan_engine(), std::move(hooks));
}

}  // namespace kr
