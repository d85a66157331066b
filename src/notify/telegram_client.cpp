/*
 * Talks to the notification relay and turns its answers into plain values and label texts.
 * telegram_api carries the requests and reports a failure by throwing; send_telegram_message wraps
 * it and turns such a failure into false. read_telegram_status and telegram_state_label work on
 * data alone and touch no network. Nothing is kept between calls: the address, client and secret
 * come in with each RelayConnection.
 */
#include "notify/telegram_client.hpp"

#include "core/failure.hpp"
#include "net/error_detail.hpp"
#include "net/http.hpp"
#include "ui/kit/palette.hpp"

namespace kr::notify {

using core::Json;

net::HttpsOptions telegram_https_options() {
  net::HttpsOptions options;
  options.connect_timeout = std::chrono::seconds(TELEGRAM_TIMEOUT_SECONDS);
  options.read_timeout = std::chrono::seconds(TELEGRAM_TIMEOUT_SECONDS);
  return options;
}

Json telegram_api(const RelayConnection& relay, std::string_view path, const Json& extra) {
  Json body = Json::object();
  // Anything but an object, such as null, adds no fields, and the request then carries {}.
  if (extra.is_object()) {
    for (const auto& [key, value] : extra.items()) body[key] = value;
  }
  net::HttpRequest request;
  request.method = "POST";
  request.url = relay.base_url + std::string(path);
  request.headers = {{"Content-Type", "application/json"},
                     {"Accept", "application/json"},
                     {"User-Agent", TELEGRAM_USER_AGENT}};
  if (!relay.secret.empty()) request.headers.add("Authorization", relay.secret.authorization());
  request.body = body.dump();  // raw UTF-8, not escaped
  net::HttpResponse answer;
  try {
    answer = relay.client->send(request);
  } catch (const net::Unreachable&) {
    // Only this failure gets a new text; other exceptions from the client pass through with their
    // own message.
    throw core::runtime_error(TELEGRAM_UNREACHABLE);
  }
  // A 3xx status that gets here is an error too: 302 ends as "HTTP 302" unless the body holds a
  // usable detail.
  if (answer.status < 200 || answer.status > 299) {
    const std::string detail = net::error_detail_text(answer.body);
    throw core::runtime_error(!detail.empty() ? detail : "HTTP " + std::to_string(answer.status));
  }
  return core::parse_json(answer.body);
}

TelegramStatus read_telegram_status(const Json& answer) {
  if (!answer.is_object()) throw core::runtime_error("Неверный ответ сервера: ожидался объект JSON.");
  TelegramStatus status;
  // An absent key becomes JSON null, so the readers below need no separate case for it.
  const auto field = [&](const char* key) {
    const auto it = answer.find(key);
    return it == answer.end() ? Json() : *it;
  };
  status.bound = core::is_truthy(field("telegram_bound"));
  status.username = core::text_or_empty(field("telegram_username"));
  status.bound_at = core::text_or_empty(field("telegram_bound_at"));
  return status;
}

std::string first_characters(std::string_view text, std::size_t limit) {
  // Walks lead bytes only, so valid UTF-8 is cut between characters and nothing is re-encoded.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {
      // The limit is tested at the lead byte after the last wanted character: three 4-byte emoji
      // with limit 2 are cut at i = 8, while text of exactly `limit` characters runs to the end
      // and comes back whole.
      if (chars == limit) return std::string(text.substr(0, i));
      ++chars;
    }
  }
  return std::string(text);
}

bool send_telegram_message(const RelayConnection& relay, bool linked, std::string_view text) {
  if (!linked) return false;
  try {
    Json extra = Json::object();
    extra["text"] = first_characters(text, TELEGRAM_MAX_MESSAGE_CHARS);
    const Json answer = telegram_api(relay, TELEGRAM_SEND_PATH, extra);
    if (!answer.is_object()) return false;
    const auto truth = [&](const char* key) {
      const auto it = answer.find(key);
      return it != answer.end() && core::is_truthy(*it);
    };
    return truth("ok") && truth("sent");
  } catch (const std::exception&) {
    return false;
  }
}

LabelLook telegram_state_label(bool bound, const std::string& username, bool link_lost) {
  // link_lost matters only while nothing is bound; a live link wins over it.
  if (!bound && link_lost) return {"● Telegram: привяжите заново", ui::palette::YELLOW};
  if (!bound) return {"● Telegram: не подключён", ui::palette::TEXT_IDLE};
  std::string text = "● Telegram: подключён";
  if (!username.empty()) text += " (@" + username + ")";
  return {text, ui::palette::CYAN};
}

}  // namespace kr::notify
