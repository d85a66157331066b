// The notification service on the maker's server: one request operation for its Telegram paths, the
// reading of the link-state answer, and the status-strip text of a link state. No GUI here.
//
//   POST <SERVICE_BASE_URL>/telegram/status  {}  ->  {"telegram_bound": true, "telegram_username": "trader"}
#pragma once

#include <string>
#include <string_view>

#include "core/json.hpp"
#include "net/https_client.hpp"
#include "ui/kit/palette.hpp"

namespace kr::notify {

inline constexpr const char* TELEGRAM_STATUS_PATH = "/telegram/status";
// This client's fixed User-Agent; it does not follow the program version.
inline constexpr const char* TELEGRAM_USER_AGENT = "Kovra-Auction-Radar/0.18.3";
// Connect and read time-out of every service request, in seconds.
inline constexpr int TELEGRAM_TIMEOUT_SECONDS = 15;

// The client options of the service: 15 s to connect and 15 s per wait for data.
net::HttpsOptions telegram_https_options();

// POSTs `extra`'s fields as one JSON object to base_url + path and returns the parsed answer. Throws
// core::Failure whose message is the text to show: "Сервер Kovra Radar недоступен." when nothing reached the
// server; for an HTTP error status the answer's usable `detail`, else "HTTP <status>"; otherwise the
// failure of the transfer or of the JSON reading, unchanged. One attempt, no pacing.
core::Json telegram_api(const net::HttpsClient& client, std::string_view base_url, std::string_view path,
                        const core::Json& extra = core::Json::object());

struct TelegramStatus {
  bool bound = false;
  std::string username;
  std::string bound_at;
};

// The three fields of a status answer (each "" when absent or empty). Throws core::Failure when the answer
// is not a JSON object.
TelegramStatus read_telegram_status(const core::Json& answer);

struct LabelLook {
  std::string text;
  std::string colour;
};
// "● Telegram: подключён (@trader)" in ui::palette::cyan, or "● Telegram: не подключён" in
// ui::palette::text_idle.
LabelLook telegram_state_label(bool bound, const std::string& username);

}  // namespace kr::notify
