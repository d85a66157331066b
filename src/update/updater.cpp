/*
 * Drives an update from the check to the installer's start by changing one shared phase and
 * calling the ports. Long work is only started here; its result comes back in a later call with
 * the same state, and the phase held in between keeps a second run out. Failures and a "no" lead
 * back to idle, while a successful start leaves the phase at launching as the program closes.
 */
#include "update/updater.hpp"

#include "core/failure.hpp"

namespace kr::update {
namespace {

constexpr const char* UPDATES_TITLE = "Обновления";

}  // namespace

void begin_update_check(UpdateCheckState& state, UpdaterPorts& ports, bool silent) {
  if (state.phase != UpdaterPhase::idle) return;
  // Set before start_check: if a port answered at once, setting it afterwards would overwrite the
  // return to idle and block later checks.
  state.phase = UpdaterPhase::checking;
  ports.set_status("Обновления: проверка…");
  ports.start_check(silent);
}

void update_check_failed(UpdateCheckState& state, UpdaterPorts& ports, const std::string& error,
                         bool silent) {
  // Idle comes before the dialog, so a check requested while the dialog is open is accepted.
  state.phase = UpdaterPhase::idle;
  ports.set_status("Обновления: недоступны");
  if (!silent) ports.dialogs().show_info(UPDATES_TITLE, "Не удалось проверить обновления:\n" + error);
}

void update_check_done(UpdateCheckState& state, UpdaterPorts& ports, const UpdateManifest& manifest,
                       bool silent, const std::string& installed_version) {
  if (!is_newer_version(manifest, installed_version)) {
    state.phase = UpdaterPhase::idle;
    ports.set_status("Версия актуальна");
    if (!silent) ports.dialogs().show_info(UPDATES_TITLE, "Установлена последняя версия.");
    return;
  }
  // A check requested while the question is open finds this phase and does nothing.
  state.phase = UpdaterPhase::asking;
  ports.set_status("Доступна версия " + manifest.version);
  if (!ports.dialogs().ask_yes_no("Обновление программы", update_offer_text(manifest, installed_version))) {
    // After a "no" the label goes on naming the available version.
    state.phase = UpdaterPhase::idle;
    return;
  }
  state.phase = UpdaterPhase::downloading;
  ports.set_button_enabled(false);
  ports.set_status("Обновление: загрузка…");
  ports.start_download(manifest);
}

void update_download_failed(UpdateCheckState& state, UpdaterPorts& ports, const std::string& error) {
  state.phase = UpdaterPhase::idle;
  ports.set_button_enabled(true);
  ports.set_status("Обновление: ошибка загрузки");
  ports.dialogs().show_error("Обновление", error);
}

void launch_verified_update(UpdateCheckState& state, UpdaterPorts& ports, const std::filesystem::path& path) {
  state.phase = UpdaterPhase::launching;
  ports.set_status("Обновление: запуск установщика");
  try {
    ports.start_process(path, {INSTALLER_SILENT_ARGUMENT}, path.parent_path());
  } catch (const std::exception& e) {
    // Shares the download's failure path, which restores idle and the button; the return then
    // keeps the program open.
    update_download_failed(state, ports, "Не удалось запустить установщик:\n" + core::message_of(e));
    return;
  }
  ports.close_program();
}

}  // namespace kr::update
