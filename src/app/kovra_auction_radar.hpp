// The main window object: owns the application state of every feature and is Tk's root window ".".
// Declared once here; each group of operations is defined in the folder its banner names.
#pragma once

#include <string>

#include "tk/tk.hpp"

namespace kr {

class KovraAuctionRadar {
 public:
  // ---- app/: construction and start-up sequence ---------------------------------------------------

  // ---- ui/main/: styles, banner, layout, cards, lots table -----------------------------------------

  // ---- auction/client/: proxy requests --------------------------------------------------------------

  // ---- catalogue/: item database and search ---------------------------------------------------------

  // ---- market/: item market view --------------------------------------------------------------------

  // ---- radar/: watchlist (least needed now) ---------------------------------------------------------

  // ---- notify/: Telegram link state (least needed now) ----------------------------------------------

  // ---- calculator/: calculator file (least needed now) ----------------------------------------------

  // ---- update/: update check (least needed now) -----------------------------------------------------
};

}  // namespace kr
