// The update check of the main window: the status-strip texts, the dialogs, and the question about a
// newer version. The installer's download and start come with the updater.
#include "domain/constants.hpp"
#include "app/install_settings.hpp"
#include "app/kovra_auction_radar.hpp"
#include "core/failure.hpp"
#include "update/manifest_fetch.hpp"

namespace kr {

namespace {

constexpr const char* kUpdatesTitle = "Обновления";

}  // namespace

void KovraAuctionRadar::check_for_updates_async(bool silent) {
  if (_update_check_running) return;
  _update_check_running = true;
  if (!ui_update_state.empty()) gui.call({ui_update_state, "configure", "-text", "Обновления: проверка…"});
  tk::start_worker([this, post = poster(), client = update_http,
                    url = app::update_manifest_url(setup.service_base_url),
                    host = update::update_host_of(setup.service_base_url), silent] {
    try {
      update::UpdateManifest manifest = update::fetch_update_manifest(*client, url, host, domain::APP_VERSION);
      post([this, manifest = std::move(manifest), silent] { _update_check_done(manifest, silent); });
    } catch (const std::exception& e) {
      post([this, error = core::message_of(e), silent] { _update_check_failed(error, silent); });
    }
  });
}

void KovraAuctionRadar::_update_check_failed(const std::string& error, bool silent) {
  _update_check_running = false;
  if (!ui_update_state.empty()) gui.call({ui_update_state, "configure", "-text", "Обновления: недоступны"});
  if (!silent) dialogs.show_info(kUpdatesTitle, "Не удалось проверить обновления:\n" + error);
}

void KovraAuctionRadar::_update_check_done(const update::UpdateManifest& manifest, bool silent) {
  _update_check_running = false;
  if (!update::is_newer_version(manifest, domain::APP_VERSION)) {
    if (!ui_update_state.empty()) gui.call({ui_update_state, "configure", "-text", "Версия актуальна"});
    if (!silent) dialogs.show_info(kUpdatesTitle, "Установлена последняя версия.");
    return;
  }
  if (!ui_update_state.empty()) {
    gui.call({ui_update_state, "configure", "-text", "Доступна версия " + manifest.version});
  }
  if (dialogs.ask_yes_no("Обновление программы", update::update_offer_text(manifest, domain::APP_VERSION))) {
    start_update_download(manifest);
  }
}

void KovraAuctionRadar::start_update_download(const update::UpdateManifest&) {}

}  // namespace kr
