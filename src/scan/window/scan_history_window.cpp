// The scan history window: a read-only listing of the newest finished scans, read once when it opens.
// Every press opens one more; the window has no commands and the main window keeps nothing of it.
#include <string>

#include "app/kovra_auction_radar.hpp"
#include "scan/window/scan_history.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widgets.hpp"

namespace kr {

namespace palette = ui::palette;

void KovraAuctionRadar::open_scan_snapshots() {
  std::string top;
  for (int n = 1;; ++n) {
    top = ".scan_history" + std::to_string(n);
    if (!gui.call({"winfo", "exists", top}).as_bool()) break;
  }
  gui.call({"toplevel", top, "-bg", palette::WINDOW});
  gui.call({"wm", "title", top, "История сканов — Kovra Radar"});
  gui.call({"wm", "geometry", top, "1000x570"});
  gui.call({"label", top + ".title", "-text", "ИСТОРИЯ СКАНОВ", "-font", ui::font(15, ui::Weight::bold),
            "-fg", "white", "-bg", palette::WINDOW});
  gui.call({"pack", top + ".title", "-anchor", "w", "-padx", 16, "-pady", 12});
  const std::string text = top + ".text";
  gui.call({"text", text, "-bg", palette::PANEL, "-fg", palette::TEXT_TABLE, "-font",
            tk::Obj::list({"Consolas", 10}), "-wrap", "none", "-relief", "flat", "-borderwidth", 0,
            "-highlightthickness", 0});
  gui.call({"pack", text, "-fill", "both", "-expand", 1, "-padx", 16, "-pady", ui::pair(0, 16)});
  gui.call({text, "insert", "end", scan::window::read_scan_history(setup.market_snapshots_file)});
  gui.call({text, "configure", "-state", "disabled"});
}

}  // namespace kr
