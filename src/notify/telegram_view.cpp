// The Telegram link state of the main window: the background status check and the status-strip label.
// The settings dialog and the deal queue come with the notifications feature.
#include "app/kovra_auction_radar.hpp"
#include "core/failure.hpp"
#include "notify/telegram_client.hpp"

namespace kr {

void KovraAuctionRadar::refresh_telegram_status_async(TelegramStatusCallback callback) {
  // The worker keeps the client, the address and the poster; `this` is used only in posted callbacks,
  // which are dropped once the window is gone.
  tk::start_worker([this, post = poster(), client = telegram_http, base = setup.service_base_url,
                    callback = std::move(callback)] {
    try {
      core::Json answer = notify::telegram_api(*client, base, notify::TELEGRAM_STATUS_PATH);
      const notify::TelegramStatus status = notify::read_telegram_status(answer);
      post([this, status] { _set_telegram_state(status.bound, status.username, status.bound_at); });
      if (callback) post([callback, answer = std::move(answer)] { callback(answer, std::nullopt); });
    } catch (const std::exception& e) {
      if (callback) post([callback, text = core::message_of(e)] { callback(std::nullopt, text); });
    }
  });
}

void KovraAuctionRadar::_set_telegram_state(bool bound, const std::string& username,
                                            const std::string& bound_at) {
  telegram_enabled = bound;
  telegram_username = username;
  telegram_bound_at = bound_at;
  if (ui_telegram_state.empty()) return;
  const notify::LabelLook look = notify::telegram_state_label(bound, telegram_username);
  set_label(ui_telegram_state, look.text, look.colour);
}

void KovraAuctionRadar::open_telegram_settings() {}

}  // namespace kr
