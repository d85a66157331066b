// The support button: hands the support contact link to the desktop's default web browser and returns at
// once. Nothing is reported back; a browser that cannot start gives no message.
#include <string>

#include "app/kovra_auction_radar.hpp"
#include "platform/open_url.hpp"

namespace kr {

void KovraAuctionRadar::open_support_contact() {
  const std::string url = setup.support_contact_url;
  if (url.empty()) return;
  tk::start_worker([url] { platform::open_url(url); });
}

}  // namespace kr
