// The journal operations of the main window: its file and opening the one journal window.
#include "app/kovra_auction_radar.hpp"
#include "journal/journal_file.hpp"

namespace kr {

std::vector<core::Json> KovraAuctionRadar::load_trade_journal() const {
  return journal::read_trade_journal(setup.trade_journal_file).rows;
}

void KovraAuctionRadar::save_trade_journal(const std::vector<core::Json>& rows) {
  journal::save_trade_journal(setup.trade_journal_file, rows, dialogs);
}

void KovraAuctionRadar::open_trade_journal() {
  if (trade_journal_window && trade_journal_window->is_open()) {
    trade_journal_window->raise();
    return;
  }
  trade_journal_window.reset();
  trade_journal_window =
      std::make_unique<journal::JournalWindow>(gui, dialogs, journal::JournalSetup{setup.trade_journal_file, {}, {}});
}

}  // namespace kr
