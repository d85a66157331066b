/*
 * Gathers the answer for the manifest in memory while open_update_url streams it, then parses it
 * and has it validated against the same endpoint's host.
 */
#include "update/manifest_fetch.hpp"

#include <string>

#include "core/failure.hpp"
#include "core/json.hpp"
#include "net/http.hpp"

namespace kr::update {

net::HttpsOptions manifest_https_options() {
  net::HttpsOptions options;
  options.connect_timeout = std::chrono::seconds(MANIFEST_TIMEOUT_SECONDS);
  options.read_timeout = std::chrono::seconds(MANIFEST_TIMEOUT_SECONDS);
  return options;
}

UpdateManifest fetch_update_manifest(const UpdateEndpoint& endpoint, const std::string& manifest_url) {
  std::string body;
  // Read until one byte more than allowed has arrived, then end the transfer.
  open_update_url(endpoint, manifest_url, std::chrono::seconds(MANIFEST_TIMEOUT_SECONDS), {},
                  [&body](std::string_view chunk) {
                    // The body never grows past 16385 bytes: with 16380 collected, a chunk of 100
                    // adds 5 and the check below throws. The subtraction cannot wrap, because a
                    // body over the limit has already ended the transfer.
                    body.append(chunk.substr(0, MANIFEST_MAX_BYTES + 1 - body.size()));
                    if (body.size() > MANIFEST_MAX_BYTES)
                      throw core::runtime_error("Ответ сервера обновлений слишком большой.");
                  });
  return validate_update_manifest(core::parse_json(body), endpoint.host);
}

std::string update_check_failure_text(const std::exception& error) {
  if (const auto* status = dynamic_cast<const net::HttpStatusError*>(&error))
    return "HTTP " + std::to_string(status->status());
  return core::message_of(error);
}

}  // namespace kr::update
