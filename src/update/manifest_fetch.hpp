// The update check's request: GET the manifest from the update host, bounded in size, and hand the parsed
// answer to validate_update_manifest. Runs on the check thread; no GUI here.
#pragma once

#include <cstddef>
#include <string_view>

#include "net/https_client.hpp"
#include "update/manifest.hpp"

namespace kr::update {

// The largest manifest body accepted; one byte more is refused.
inline constexpr std::size_t MANIFEST_MAX_BYTES = 16384;
// Connect and read time-out of the manifest request, in seconds.
inline constexpr int MANIFEST_TIMEOUT_SECONDS = 8;

// The client options of the manifest request: 8 s to connect and 8 s per wait for data.
net::HttpsOptions manifest_https_options();

// Fetches and validates the manifest. Throws core::Failure whose message is the text to show:
// "HTTP <status>" for an answer outside 200..299, whose body is left unread (the client follows no
// redirects, so a redirect shows as its status), "Ответ сервера обновлений слишком большой." past
// MANIFEST_MAX_BYTES, the transfer's, UTF-8's or JSON's own failure, or a refusal of
// validate_update_manifest.
UpdateManifest fetch_update_manifest(const net::HttpsClient& client, std::string_view manifest_url,
                                     std::string_view update_host, std::string_view app_version);

}  // namespace kr::update
