// The notification service on the maker's server: one request operation for its five Telegram paths, the
// reading of the link-state answer, the plain send, and the status-strip text of a link state. No GUI here.
//
//   POST <SERVICE_BASE_URL>/telegram/status  {}  ->  {"telegram_bound": true, "telegram_username": "trader"}
//   POST <SERVICE_BASE_URL>/telegram/send    {"text": "🔥 KOVRA AUCTION RADAR\n…"}  ->  {"ok": true, "sent":
//   true}
//
// Every request carries the installation's secret ("Authorization: Bearer <hex>"), by which the relay
// knows whose link it concerns; the bodies hold only the operation's own fields.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "net/https_client.hpp"
#include "notify/installation_secret.hpp"
#include "ui/kit/palette.hpp"

namespace kr::notify {

inline constexpr const char* TELEGRAM_STATUS_PATH = "/telegram/status";
inline constexpr const char* TELEGRAM_LINK_CREATE_PATH = "/telegram/link/create";
inline constexpr const char* TELEGRAM_TEST_PATH = "/telegram/test";
inline constexpr const char* TELEGRAM_UNBIND_PATH = "/telegram/unbind";
inline constexpr const char* TELEGRAM_SEND_PATH = "/telegram/send";
// This client's fixed User-Agent; it does not follow the program version.
inline constexpr const char* TELEGRAM_USER_AGENT = "Kovra-Auction-Radar/0.18.3";
// Connect and read time-out of every service request, in seconds.
inline constexpr int TELEGRAM_TIMEOUT_SECONDS = 15;
// Longest message text sent, in code points (an emoji is one).
inline constexpr std::size_t TELEGRAM_MAX_MESSAGE_CHARS = 3500;
inline constexpr const char* TELEGRAM_UNREACHABLE = "Сервер Kovra Radar недоступен.";

// The client options of the service: 15 s to connect and 15 s per wait for data.
net::HttpsOptions telegram_https_options();

// What one relay request needs; workers take a copy (the client is shared, never freed under them).
struct RelayConnection {
  std::shared_ptr<const net::HttpsClient> client;
  std::string base_url;  // "https://host[:port]", no trailing slash
  InstallationSecret secret;
};

// POSTs `extra`'s fields as one JSON object (raw UTF-8) to base_url + path and returns the parsed answer.
// Throws core::Failure whose message is the text to show: TELEGRAM_UNREACHABLE when nothing reached the
// server; for an HTTP error status the answer's usable `detail`, else "HTTP <status>"; otherwise the
// failure of the transfer or of the JSON reading, unchanged. One attempt, no pacing, no redirects.
core::Json telegram_api(const RelayConnection& relay, std::string_view path,
                        const core::Json& extra = core::Json::object());

struct TelegramStatus {
  bool bound = false;
  std::string username;
  std::string bound_at;
};

// The three fields of a status answer (each "" when absent or empty). Throws core::Failure when the answer
// is not a JSON object.
TelegramStatus read_telegram_status(const core::Json& answer);

// The first `limit` code points of UTF-8 `text` ("🔥🔥🔥", 2 -> "🔥🔥").
std::string first_characters(std::string_view text, std::size_t limit);

// Sends `text` (its first 3500 code points) to the linked account. True only when the service answered
// `ok` and `sent` both true; false without a request when `linked` is false, and false for every failure
// (nothing is shown, logged or retried). Blocks: background threads only.
bool send_telegram_message(const RelayConnection& relay, bool linked, std::string_view text);

struct LabelLook {
  std::string text;
  std::string colour;
};
// "● Telegram: подключён (@trader)" in ui::palette::CYAN, or "● Telegram: не подключён" in
// ui::palette::TEXT_IDLE; when not linked because the link of an earlier secret was lost,
// "● Telegram: привяжите заново" in ui::palette::YELLOW.
LabelLook telegram_state_label(bool bound, const std::string& username, bool link_lost = false);

}  // namespace kr::notify
