// The update check's request: GET the manifest from the update host (open_update_url), bounded in size, and
// hand the parsed answer to validate_update_manifest. Runs on the check thread; no GUI here.
#pragma once

#include <cstddef>
#include <string_view>

#include "net/https_client.hpp"
#include "update/manifest.hpp"
#include "update/update_download.hpp"

namespace kr::update {

// The largest manifest body accepted; one byte more is refused.
inline constexpr std::size_t MANIFEST_MAX_BYTES = 16384;
// Connect and read time-out of the manifest request, in seconds.
inline constexpr int MANIFEST_TIMEOUT_SECONDS = 8;

// The client options of the update host: 8 s to connect and 8 s per wait for data (the download sets its
// own 30 s per request).
net::HttpsOptions manifest_https_options();

// Fetches and validates the manifest at `manifest_url`. Throws net::HttpStatusError for a final answer
// outside 200..299 (its body left unread), core::Failure "Ответ сервера обновлений слишком большой." once
// more than MANIFEST_MAX_BYTES have arrived, the failures of open_update_url, UTF-8's or JSON's own failure,
// or a refusal of validate_update_manifest.
UpdateManifest fetch_update_manifest(const UpdateEndpoint& endpoint, const std::string& manifest_url);

// The text the check shows for a failure: "HTTP <status>" for an HTTP status, else the failure's own text.
std::string update_check_failure_text(const std::exception& error);

}  // namespace kr::update
