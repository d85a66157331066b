// The updater's two requests to the update host and the verified download of the installer: a GET whose every
// redirect stays on the update host over https, and the installer streamed into the updates folder under
// "<file>.part", bounded in size while it loads, checked by size and SHA-256, and only then renamed. Runs on
// worker threads; no GUI here.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "net/http.hpp"
#include "net/https_client.hpp"
#include "update/manifest.hpp"

namespace kr::update {

// Redirects followed in a row before the request fails with the last redirect's HTTP status.
inline constexpr int UPDATE_MAX_REDIRECTS = 10;
// Connect and read time-out of the installer download, in seconds.
inline constexpr int DOWNLOAD_TIMEOUT_SECONDS = 30;
// The largest piece of the installer fed to the digest and the file at once.
inline constexpr std::size_t DOWNLOAD_PIECE_BYTES = 1048576;

// The update host as the updater's workers reach it; copied into each worker.
struct UpdateEndpoint {
  std::shared_ptr<const net::HttpsClient> client;
  std::string host;         // the update host: update_host_of(SERVICE_BASE_URL)
  std::string app_version;  // sent as "Kovra-Auction-Radar/<version>"
};

// GET `url` with the one header "User-Agent: Kovra-Auction-Radar/<version>" and `timeout` for connecting and
// for each wait for data. Every address (the first and each redirect's, at most UPDATE_MAX_REDIRECTS) must be
// strict ASCII, https and on the update host, else core::Failure "Сервер перенаправил загрузку на посторонний
// адрес." and nothing is sent there. A final status outside 200..299 throws net::HttpStatusError with its
// body unread. Otherwise `on_open` runs once, then `on_piece` for every piece of the body as it arrives; what
// either throws ends the transfer and reaches the caller. Network, time-out and TLS failures pass through.
void open_update_url(const UpdateEndpoint& endpoint, const std::string& url, std::chrono::seconds timeout,
                     const std::function<void()>& on_open, const net::BodySink& on_piece);

// Streams the installer of `manifest` to `updates_dir`/<filename>.part (the folder created with its parents;
// the file made anew as core::FreshFile makes it: a regular file left under that name is removed first, and
// a symbolic link, a named pipe or anything else there fails the download with the file layer's reason and
// stays as it is), then renames it to `updates_dir`/<filename>, replacing a file of that name; returns that
// path. Throws core::Failure "Размер загруженного установщика не совпадает с ожидаемым." as soon
// as the body passes the manifest's size (that piece neither hashed nor written), "Контрольная сумма
// установщика не совпадает. Обновление отменено." for a short body or another digest, or the failure of
// open_update_url or of the file system. The ".part" file is deleted as the last act on every way out from
// the request on.
std::filesystem::path download_verified_update(const UpdateEndpoint& endpoint, const UpdateManifest& manifest,
                                               const std::filesystem::path& updates_dir);

}  // namespace kr::update
