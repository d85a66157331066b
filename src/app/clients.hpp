// The window's HTTPS clients, one per peer of the maker's server. Workers share them (by shared_ptr), so a
// request still running when the window goes never uses a freed client.
#pragma once

#include <memory>
#include <string>

#include "app/auction_connection.hpp"
#include "net/https_client.hpp"

namespace kr::app {

struct Clients {
  // Every client trusts exactly the roots of `ca_pem`. Throws core::Failure("SSLError", ...) for a bundle
  // the HTTPS client refuses (start-up has checked it with the same reader).
  Clients(const std::string& ca_pem, const std::string& service_base_url);

  std::shared_ptr<AuctionConnection> auction;        // the auction proxy (api_request and its pacing)
  std::shared_ptr<const net::HttpsClient> telegram;  // the Telegram relay (15 s time-outs)
  std::shared_ptr<const net::HttpsClient> update;    // the update host (8 s time-outs)
};

}  // namespace kr::app
