// The journal operations of the main window: its file and opening the one journal window.
#include "app/kovra_auction_radar.hpp"
#include "journal/journal_file.hpp"

namespace kr {

void KovraAuctionRadar::open_trade_journal() {
  if (trade_journal_window && trade_journal_window->is_open()) {
    trade_journal_window->raise();
    return;
  }
  trade_journal_window.reset();
  trade_journal_window = std::make_unique<journal::JournalWindow>(
      gui, dialogs, journal::JournalSetup{setup.trade_journal_file, {}, {}});
}

}  // namespace kr
