// Entry points of main-window buttons whose windows come with later features; they do nothing yet.
#include "app/kovra_auction_radar.hpp"

namespace kr {

void KovraAuctionRadar::open_global_scanner() {}

}  // namespace kr
