/*
 * Fetches addresses on the update host and turns the installer's byte stream into a file that
 * takes its final name only after size and digest match the manifest. download_verified_update
 * hands open_update_url two callbacks: one creates the part file once a success status has come,
 * the other counts, hashes and appends each piece. Failure at any step is an exception, which also
 * ends the life of the part file.
 */
#include "update/update_download.hpp"

#include <optional>
#include <system_error>
#include <utility>

#include "core/failure.hpp"
#include "core/user_file.hpp"
#include "core/utf16.hpp"
#include "domain/constants.hpp"
#include "net/redirects.hpp"
#include "net/url.hpp"
#include "update/sha256.hpp"

namespace kr::update {
namespace {

constexpr const char* FOREIGN_ADDRESS = "Сервер перенаправил загрузку на посторонний адрес.";
constexpr const char* SIZE_MISMATCH = "Размер загруженного установщика не совпадает с ожидаемым.";
constexpr const char* DIGEST_MISMATCH = "Контрольная сумма установщика не совпадает. Обновление отменено.";

// The authority is compared as exact text, not by suffix: with "a.example" as the update host, an
// address at "x.a.example" is refused.
void check_address(const std::string& url, const std::string& update_host) {
  const net::UrlParts parts = net::split_url(url);
  if (!net::is_strict_ascii_url(url) || parts.scheme != "https" || !parts.has_authority ||
      parts.authority != update_host) {
    throw core::runtime_error(FOREIGN_ADDRESS);
  }
}

std::string quoted(const std::filesystem::path& path) {
  return "'" + core::path_utf8(path) + "'";
}

}  // namespace

void open_update_url(const UpdateEndpoint& endpoint, const std::string& url, std::chrono::seconds timeout,
                     const std::function<void()>& on_open, const net::BodySink& on_piece) {
  check_address(url, endpoint.host);
  net::HttpRequest request;
  request.method = "GET";
  request.url = url;
  request.headers = {{"User-Agent", "Kovra-Auction-Radar/" + endpoint.app_version}};
  request.connect_timeout = timeout;
  request.read_timeout = timeout;
  // Holds on_open by reference, which is good only while open_update_url runs.
  request.on_head = [&on_open](long status, const net::Headers&) {
    if (status < 200 || status > 299) throw net::HttpStatusError(status);
    if (on_open) on_open();
  };
  // A caller that passes no sink still has the body accepted and dropped piece by piece.
  request.body_sink = on_piece ? on_piece : [](std::string_view) {};
  const auto answer = net::send_following_redirects(
      *endpoint.client, std::move(request), UPDATE_MAX_REDIRECTS,
      [&endpoint](const std::string& next) { check_address(next, endpoint.host); });
  // Every hop was checked before it was requested; the final address is one of them.
  check_address(answer.final_url, endpoint.host);
  if (answer.response.status < 200 || answer.response.status > 299)
    throw net::HttpStatusError(answer.response.status);
}

std::filesystem::path download_verified_update(const UpdateEndpoint& endpoint, const UpdateManifest& manifest,
                                               const std::filesystem::path& updates_dir) {
  // With an error_code the call does not throw its own exception type, so the failure leaves as a
  // core error naming the folder. A folder that already exists is no error.
  std::error_code ec;
  std::filesystem::create_directories(updates_dir, ec);
  if (ec) throw core::os_error(ec, quoted(updates_dir));
  const std::filesystem::path target = updates_dir / core::path_from_utf8(manifest.filename);
  const std::filesystem::path part = updates_dir / core::path_from_utf8(manifest.filename + ".part");

  std::int64_t total = 0;
  Sha256 digest;
  // Made anew by the file layer (a link or a pipe left under its name is refused as it is) and removed
  // when it goes, as the last act of the download, unless it became the installer.
  std::optional<core::FreshFile> file;
  open_update_url(
      endpoint, manifest.url, std::chrono::seconds(DOWNLOAD_TIMEOUT_SECONDS), [&] { file.emplace(part); },
      [&](std::string_view chunk) {
        while (!chunk.empty()) {
          // A chunk of 2500000 bytes goes through as pieces of 1048576, 1048576 and 402848 bytes.
          const std::string_view piece = chunk.substr(0, DOWNLOAD_PIECE_BYTES);
          chunk.remove_prefix(piece.size());
          total += static_cast<std::int64_t>(piece.size());
          // The piece is counted before it is used. With a manifest size of 10 and pieces of 6 and
          // 6, the second makes the total 12 and throws while the file holds 6 bytes. The fixed
          // maximum applies even when the manifest names a larger size.
          if (total > manifest.size || total > domain::UPDATE_MAX_BYTES)
            throw core::runtime_error(SIZE_MISMATCH);
          digest.update(piece);
          file->append(piece);
        }
      });
  if (!file) file.emplace(part);  // an answer without a head cannot reach here; keeps the loop's invariant
  // The loop has ruled out a total above the size, so a difference here means a short body. hex()
  // may be called once, and this is its one call; the comparison is case-sensitive, so the
  // manifest's digest must be in lower case.
  if (total != manifest.size || digest.hex() != manifest.sha256) throw core::runtime_error(DIGEST_MISMATCH);
  file->put_in_place(target);
  return target;
}

}  // namespace kr::update
