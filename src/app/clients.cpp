/*
 * Builds three HTTPS clients on the same CA text; the auction one lives inside an
 * AuctionConnection, the others take options from their own modules.
 */
#include "app/clients.hpp"

#include "notify/telegram_client.hpp"
#include "update/manifest_fetch.hpp"

namespace kr::app {

Clients::Clients(const std::string& ca_pem, const std::string& service_base_url)
    : auction(std::make_shared<AuctionConnection>(ca_pem, service_base_url)),
      telegram(std::make_shared<const net::HttpsClient>(ca_pem, notify::telegram_https_options())),
      update(std::make_shared<const net::HttpsClient>(ca_pem, update::manifest_https_options())) {}

}  // namespace kr::app
