#include "notify/telegram_dialog_model.hpp"

#include "core/text.hpp"
#include "ui/kit/palette.hpp"

namespace kr::notify {

namespace palette = ui::palette;

namespace {

constexpr const char* LINK_TEXT = "ПРИВЯЗАТЬ TELEGRAM";
constexpr const char* LINKED_HINT =
    "Уведомления о выгодных лотах будут отправляться через KovraAuctionRadarBot.";
constexpr const char* NOT_LINKED_HINT =
    "Нажмите «ПРИВЯЗАТЬ TELEGRAM». Программа откроет бота с одноразовым кодом.";
constexpr const char* WAITING_HINT =
    "Ссылка действует 10 минут. Если Telegram не открылся автоматически, нажмите кнопку «ОТКРЫТЬ БОТА».";

// Covers the ASCII controls, 0x7f to 0x9f, and the Unicode line and paragraph separators.
bool is_control(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0x2028 || cp == 0x2029;
}

}  // namespace

bool is_openable_bot_link(std::string_view url) {
  constexpr std::string_view SCHEME = "https://";
  if (url.size() <= SCHEME.size() || !core::is_valid_utf8(url)) return false;
  for (std::size_t i = 0; i < SCHEME.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != SCHEME[i]) return false;
  }
  const char host_start = url[SCHEME.size()];
  if (host_start == '/' || host_start == '?' || host_start == '#') return false;
  for (char32_t cp : core::to_u32(url))
    if (core::is_space(cp) || is_control(cp)) return false;
  return true;
}

TelegramDialogModel::TelegramDialogModel() {
  display_.status = "Проверяю подключение...";
  display_.status_colour = palette::YELLOW;
  display_.link_text = LINK_TEXT;
}

// Before the first code the stored link is empty, which fails the check and gives no value.
std::optional<std::string> TelegramDialogModel::link_to_open() const {
  if (!is_openable_bot_link(bot_url_)) return std::nullopt;
  return bot_url_;
}

void TelegramDialogModel::show_status(const TelegramStatus& status) {
  display_.code.clear();
  if (status.bound) {
    display_.status = "● Telegram подключён";
    if (!status.username.empty()) display_.status += " — @" + status.username;
    display_.status_colour = palette::CYAN;
    display_.hint = LINKED_HINT;
    display_.link_text = "ПРИВЯЗАН";
    display_.link_enabled = false;
    display_.link_action = LinkAction::create_link;  // disabled; the next not-linked display asks anew
    display_.test_enabled = display_.unlink_enabled = true;
    lost_link_.reset();
  } else {
    display_.status = "● Telegram не подключён";
    display_.status_colour = palette::TEXT_IDLE;
    display_.hint = lost_link_.value_or(NOT_LINKED_HINT);
    display_.link_text = LINK_TEXT;
    display_.link_enabled = true;
    display_.link_action = LinkAction::create_link;
    display_.test_enabled = display_.unlink_enabled = false;
  }
}

void TelegramDialogModel::opening_failed(const std::string& error) {
  display_.status = "Ошибка проверки Telegram";
  display_.status_colour = palette::ROSE;
  display_.hint = error;
}

void TelegramDialogModel::link_requested() {
  display_.link_text = "СОЗДАЮ КОД...";
  display_.link_enabled = false;
  display_.status = "Создаю одноразовую ссылку...";
  display_.status_colour = palette::YELLOW;
}

std::optional<std::string> TelegramDialogModel::link_created(const core::Json& answer) {
  if (!answer.is_object()) {
    link_failed("Неверный ответ сервера: ожидался объект JSON.");
    return std::nullopt;
  }
  const auto field = [&](const char* key) {
    const auto it = answer.find(key);
    return it == answer.end() ? std::string() : core::text_or_empty(*it);
  };
  bot_url_ = field("bot_url");
  display_.code = field("code");
  display_.status = "Откройте Telegram и нажмите START";
  display_.status_colour = palette::CYAN;
  display_.hint = WAITING_HINT;
  display_.link_text = "ОТКРЫТЬ БОТА";
  display_.link_enabled = true;
  display_.link_action = LinkAction::open_bot;
  return link_to_open();
}

void TelegramDialogModel::link_failed(const std::string& error) {
  display_.status = "Не удалось создать ссылку";
  display_.status_colour = palette::ROSE;
  display_.hint = error;
  display_.link_text = LINK_TEXT;
  display_.link_enabled = true;
  display_.link_action = LinkAction::create_link;
}

// Only a linked answer changes the display. No value and not linked are treated alike: remaining 1
// gives again, 0 gives stop.
TelegramDialogModel::PollNext TelegramDialogModel::poll_answered(const std::optional<TelegramStatus>& status,
                                                                 int remaining) {
  if (status && status->bound) {
    show_status(*status);
    return PollNext::linked;
  }
  return remaining > 0 ? PollNext::again : PollNext::stop;
}

void TelegramDialogModel::test_started() {
  display_.test_enabled = false;
}
void TelegramDialogModel::test_finished() {
  display_.test_enabled = true;
}

}  // namespace kr::notify
