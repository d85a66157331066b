// The update check of the main window: the status-strip texts, the dialogs, and the question about a
// newer version. The installer's download and start come with the updater.
#include "app/install_settings.hpp"
#include "app/kovra_auction_radar.hpp"
#include "core/failure.hpp"
#include "domain/constants.hpp"
#include "ui/main/widget_paths.hpp"
#include "update/manifest_fetch.hpp"

namespace kr {

namespace paths = ui::paths;

namespace {

constexpr const char* kUpdatesTitle = "Обновления";

}  // namespace

void KovraAuctionRadar::check_for_updates_async(bool silent) {
  if (update_check.running) return;
  update_check.running = true;
  if (ui_built) gui.call({paths::ui_update_state, "configure", "-text", "Обновления: проверка…"});
  struct Outcome {
    std::optional<update::UpdateManifest> manifest;
    std::string error;
  };
  update_checks.start(
      [client = clients.update, url = app::update_manifest_url(setup.service_base_url),
       host = update::update_host_of(setup.service_base_url)](const tk::StopToken&) {
        Outcome outcome;
        try {
          outcome.manifest = update::fetch_update_manifest(*client, url, host, domain::APP_VERSION);
        } catch (const std::exception& e) {
          outcome.error = core::message_of(e);
        }
        return outcome;
      },
      [this, silent](Outcome outcome) {
        if (outcome.manifest)
          _update_check_done(*outcome.manifest, silent);
        else
          _update_check_failed(outcome.error, silent);
      });
}

void KovraAuctionRadar::_update_check_failed(const std::string& error, bool silent) {
  update_check.running = false;
  if (ui_built) gui.call({paths::ui_update_state, "configure", "-text", "Обновления: недоступны"});
  if (!silent) dialogs.show_info(kUpdatesTitle, "Не удалось проверить обновления:\n" + error);
}

void KovraAuctionRadar::_update_check_done(const update::UpdateManifest& manifest, bool silent) {
  update_check.running = false;
  if (!update::is_newer_version(manifest, domain::APP_VERSION)) {
    if (ui_built) gui.call({paths::ui_update_state, "configure", "-text", "Версия актуальна"});
    if (!silent) dialogs.show_info(kUpdatesTitle, "Установлена последняя версия.");
    return;
  }
  if (ui_built) {
    gui.call({paths::ui_update_state, "configure", "-text", "Доступна версия " + manifest.version});
  }
  if (dialogs.ask_yes_no("Обновление программы", update::update_offer_text(manifest, domain::APP_VERSION))) {
    start_update_download(manifest);
  }
}

void KovraAuctionRadar::start_update_download(const update::UpdateManifest&) {}

}  // namespace kr
