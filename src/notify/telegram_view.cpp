// The Telegram operations of the main window: the background status check and the status-strip label,
// the deal queue's entry points, and opening the settings dialog.
#include "app/kovra_auction_radar.hpp"
#include "core/failure.hpp"
#include "notify/deal_sender.hpp"
#include "notify/telegram_client.hpp"
#include "platform/open_url.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {

namespace paths = ui::paths;

void KovraAuctionRadar::_init_telegram() {
  notify::LoadedSecret loaded =
      notify::load_installation_secret(setup.app_data_dir / notify::INSTALLATION_SECRET_FILE);
  telegram.installation_secret = std::move(loaded.secret);
  telegram.lost_link = std::move(loaded.lost_link);
  // The queue's timer and sender threads get copies and the shared flag, never the window.
  telegram_deals = notify::DealQueue::make(
      [linked = telegram.telegram_enabled] { return linked->load(); }, notify::thread_timer(),
      [relay = telegram_relay(), linked = telegram.telegram_enabled](std::vector<core::Json> batch) {
        notify::send_global_deals_to_telegram(relay, linked, std::move(batch));
      });
}

// Put together anew on each call from the window's current fields, so callers on the GUI thread
// fetch it before they start a worker.
notify::RelayConnection KovraAuctionRadar::telegram_relay() const {
  return {clients.telegram, setup.service_base_url, telegram.installation_secret};
}

// The worker makes the request and reads the answer; the second function then updates the window
// and passes the outcome to the callback. The callback gets either an answer or an error, not
// both.
void KovraAuctionRadar::refresh_telegram_status_async(TelegramStatusCallback callback) {
  struct Outcome {
    std::optional<core::Json> answer;
    notify::TelegramStatus status;
    std::optional<std::string> error;
  };
  // The worker gets the relay connection, never the window.
  telegram_checks.start(
      [relay = telegram_relay()](const tk::StopToken&) {
        Outcome outcome;
        try {
          core::Json answer = notify::telegram_api(relay, notify::TELEGRAM_STATUS_PATH);
          outcome.status = notify::read_telegram_status(answer);
          // Set last, after the status was read without an exception: an answer that cannot be
          // read counts as an error and leaves the window's state unchanged.
          outcome.answer = std::move(answer);
        } catch (const std::exception& e) {
          outcome.error = core::message_of(e);
        }
        return outcome;
      },
      [this, callback = std::move(callback)](Outcome outcome) {
        // A failed check keeps the last known state, so a network error does not mark the account
        // as unlinked. The state is updated before the callback runs, which can therefore rely on
        // it.
        if (outcome.answer)
          _set_telegram_state(outcome.status.bound, outcome.status.username, outcome.status.bound_at);
        if (callback) callback(std::move(outcome.answer), std::move(outcome.error));
      });
}

void KovraAuctionRadar::_set_telegram_state(bool bound, const std::string& username,
                                            const std::string& bound_at) {
  telegram.telegram_enabled->store(bound);
  telegram.telegram_username = username;
  telegram.telegram_bound_at = bound_at;
  if (bound) telegram.lost_link.reset();
  if (!ui_built_) return;
  const notify::LabelLook look =
      notify::telegram_state_label(bound, telegram.telegram_username, telegram.lost_link.has_value());
  set_label(paths::ui_telegram_state, look.text, look.colour);
}

bool KovraAuctionRadar::send_telegram_message(const std::string& text) const {
  return notify::send_telegram_message(telegram_relay(), telegram_is_ready(), text);
}

void KovraAuctionRadar::queue_global_deal_telegram(const core::Json& deal) {
  telegram_deals->queue_global_deal_telegram(deal);
}

// Hands the deals straight to the sender, without passing through the queue.
void KovraAuctionRadar::send_global_deals_to_telegram(std::vector<core::Json> deals) const {
  notify::send_global_deals_to_telegram(telegram_relay(), telegram.telegram_enabled, std::move(deals));
}

void KovraAuctionRadar::open_telegram_settings() {
  notify::TelegramDialogServices services;
  services.refresh_status = [this](TelegramStatusCallback callback) {
    refresh_telegram_status_async(std::move(callback));
  };
  services.set_state = [this](bool bound, const std::string& username, const std::string& bound_at) {
    _set_telegram_state(bound, username, bound_at);
  };
  services.open_link = [](const std::string& url) { tk::start_worker([url] { platform::open_url(url); }); };
  services.relay = [this] { return telegram_relay(); };
  services.main_post = scope.poster();
  services.dialogs = &dialogs;
  if (setup.telegram_poll_delay_ms) services.poll_delay_ms = *setup.telegram_poll_delay_ms;
  services.lost_link = telegram.lost_link;
  const std::string top =
      std::string(notify::telegram_paths::prefix) + std::to_string(++telegram.dialogs_opened);
  telegram_dialogs.add(gui, top, notify::TelegramDialog::open(gui, top, std::move(services)));
}

}  // namespace kr
