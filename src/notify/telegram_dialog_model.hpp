// What the Telegram settings dialog shows and does, without widgets: its display (state line, code, hint,
// the three buttons) after each event, the bot link of the last code, and the polling count. The dialog
// window (telegram_dialog.hpp) only forwards events here and paints display().
//
//   checking ──answer──> linked | not linked       not linked ──link──> creating code ──answer──> waiting
//   waiting ──a check finds the link──> linked      waiting ──61 checks without it──> given up
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.hpp"
#include "notify/telegram_client.hpp"

namespace kr::notify {

// Checks of one link's polling: remaining 60 down to 0, so 61 in all; 2 s after each answer.
inline constexpr int TELEGRAM_POLL_REMAINING = 60;
inline constexpr int TELEGRAM_POLL_DELAY_MS = 2000;

inline constexpr const char* TELEGRAM_DIALOG_TITLE = "Kovra Auction Radar — Telegram";
inline constexpr const char* TELEGRAM_BOX_TITLE = "Telegram";
inline constexpr const char* TELEGRAM_INFO_TEXT =
    "Telegram подключается через сервер Kovra Radar.\nТокен бота и chat id на этом компьютере не хранятся.";
inline constexpr const char* TELEGRAM_LINKED_BOX = "Telegram успешно привязан. Уведомления включены.";
inline constexpr const char* TELEGRAM_UNLINK_QUESTION = "Отвязать Telegram от программы?";
inline constexpr const char* TELEGRAM_TEST_SENT = "Тестовое сообщение отправлено.";

// What link_btn does when clicked.
enum class LinkAction { create_link, open_bot };

struct DialogDisplay {
  std::string status;
  std::string status_colour;
  std::string code;
  std::string hint;
  std::string link_text;
  bool link_enabled = true;
  LinkAction link_action = LinkAction::create_link;
  bool test_enabled = false;
  bool unlink_enabled = false;

  friend bool operator==(const DialogDisplay&, const DialogDisplay&) = default;
};

// True for a link the browser may be handed: "https://" (any letter case) and a host, no white space and
// no control character anywhere. "javascript:…", "http://…", "https://t.me/a b" and "" are not.
bool is_openable_bot_link(std::string_view url);

class TelegramDialogModel {
 public:
  enum class PollNext { linked, again, stop };

  TelegramDialogModel();  // the checking display

  // Why the link of an earlier secret is gone: said in place of the not-linked hint until a link is seen.
  void set_lost_link(std::optional<std::string> why) { lost_link_ = std::move(why); }

  const DialogDisplay& display() const noexcept { return display_; }
  // bot_url of the last code created in this dialog.
  const std::string& bot_url() const noexcept { return bot_url_; }
  // The link to hand the browser (bot_url when openable), or no value.
  std::optional<std::string> link_to_open() const;

  // A status answer (set_bound_ui): the linked or the not-linked display.
  void show_status(const TelegramStatus& status);
  // The opening query failed: the check failed display.
  void opening_failed(const std::string& error);
  // link_btn asked for a code: the creating code display.
  void link_requested();
  // The link answer (any JSON value; not an object counts as a failure). Returns the link to open now.
  std::optional<std::string> link_created(const core::Json& answer);
  void link_failed(const std::string& error);
  // The answer of a polling check with `remaining` checks after it; no value for a failed check.
  PollNext poll_answered(const std::optional<TelegramStatus>& status, int remaining);
  // The test message started or ended (test_btn off, then on again whatever the link state is).
  void test_started();
  void test_finished();

 private:
  DialogDisplay display_;
  std::string bot_url_;
  std::optional<std::string> lost_link_;
};

}  // namespace kr::notify
