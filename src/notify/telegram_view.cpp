// The Telegram link state of the main window: the background status check and the status-strip label.
// The settings dialog and the deal queue come with the notifications feature.
#include "app/kovra_auction_radar.hpp"
#include "core/failure.hpp"
#include "notify/telegram_client.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {

namespace paths = ui::paths;

void KovraAuctionRadar::refresh_telegram_status_async(TelegramStatusCallback callback) {
  struct Outcome {
    std::optional<core::Json> answer;
    notify::TelegramStatus status;
    std::optional<std::string> error;
  };
  // The worker gets the client and the address, never the window.
  telegram_checks.start(
      [client = clients.telegram, base = setup.service_base_url](const tk::StopToken&) {
        Outcome outcome;
        try {
          core::Json answer = notify::telegram_api(*client, base, notify::TELEGRAM_STATUS_PATH);
          outcome.status = notify::read_telegram_status(answer);
          outcome.answer = std::move(answer);
        } catch (const std::exception& e) {
          outcome.error = core::message_of(e);
        }
        return outcome;
      },
      [this, callback = std::move(callback)](Outcome outcome) {
        if (outcome.answer)
          _set_telegram_state(outcome.status.bound, outcome.status.username, outcome.status.bound_at);
        if (callback) callback(std::move(outcome.answer), std::move(outcome.error));
      });
}

void KovraAuctionRadar::_set_telegram_state(bool bound, const std::string& username,
                                            const std::string& bound_at) {
  telegram.telegram_enabled = bound;
  telegram.telegram_username = username;
  telegram.telegram_bound_at = bound_at;
  if (!ui_built) return;
  const notify::LabelLook look = notify::telegram_state_label(bound, telegram.telegram_username);
  set_label(paths::ui_telegram_state, look.text, look.colour);
}

void KovraAuctionRadar::open_telegram_settings() {}

void KovraAuctionRadar::queue_global_deal_telegram(const core::Json&) {}

}  // namespace kr
