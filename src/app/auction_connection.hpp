// The window's one auction client together with the HTTPS client it talks through. Workers share it (by
// shared_ptr), so a request still running when the window goes never uses a freed client.
#pragma once

#include <string>

#include "auction/client/api_client.hpp"
#include "net/https_client.hpp"

namespace kr::app {

struct AuctionConnection {
  AuctionConnection(const std::string& ca_pem, const std::string& service_base_url)
      : http(ca_pem), api(http, service_base_url) {}
  AuctionConnection(const AuctionConnection&) = delete;
  AuctionConnection& operator=(const AuctionConnection&) = delete;

  net::HttpsClient http;
  auction::AuctionClient api;  // api_request, api_rate_lock, api_next_request_at, api_request_interval
};

}  // namespace kr::app
