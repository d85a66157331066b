// Stand-ins for the market view's operations until it exists: opening an item only records it as current.
#include "app/kovra_auction_radar.hpp"

namespace kr {

void KovraAuctionRadar::select_item(const std::string& item_id, const std::string& item_name) {
  current_item_id = item_id;
  current_item_name = item_name;
}

void KovraAuctionRadar::clear_market_display() {}

}  // namespace kr
