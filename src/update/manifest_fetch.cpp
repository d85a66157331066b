#include "update/manifest_fetch.hpp"

#include <string>

#include "core/failure.hpp"
#include "core/json.hpp"
#include "net/http.hpp"

namespace kr::update {

namespace {

// Thrown by the body sink to end an oversized transfer.
struct TooLarge {};
// Thrown once the head of an answer outside 200..299 has arrived: its body is not read.
struct ErrorStatus {
  long status;
};

core::Failure http_status_failure(long status) {
  return core::runtime_error("HTTP " + std::to_string(status));
}

}  // namespace

net::HttpsOptions manifest_https_options() {
  net::HttpsOptions options;
  options.connect_timeout = std::chrono::seconds(MANIFEST_TIMEOUT_SECONDS);
  options.read_timeout = std::chrono::seconds(MANIFEST_TIMEOUT_SECONDS);
  return options;
}

UpdateManifest fetch_update_manifest(const net::HttpsClient& client, std::string_view manifest_url,
                                     std::string_view update_host, std::string_view app_version) {
  std::string body;
  net::HttpRequest request;
  request.method = "GET";
  request.url = std::string(manifest_url);
  request.headers = {{"User-Agent", "Kovra-Auction-Radar/" + std::string(app_version)}};
  request.on_head = [](long status, const net::Headers&) {
    if (status < 200 || status > 299) throw ErrorStatus{status};
  };
  request.body_sink = [&body](std::string_view chunk) {
    body.append(chunk.substr(0, MANIFEST_MAX_BYTES + 1 - body.size()));
    if (body.size() > MANIFEST_MAX_BYTES) throw TooLarge{};
  };
  net::HttpResponse answer;
  try {
    answer = client.send(request);
  } catch (const ErrorStatus& error) {
    throw http_status_failure(error.status);
  } catch (const TooLarge&) {
    throw core::runtime_error("Ответ сервера обновлений слишком большой.");
  }
  if (answer.status < 200 || answer.status > 299) throw http_status_failure(answer.status);
  return validate_update_manifest(core::parse_json(body), update_host);
}

}  // namespace kr::update
