// The updater's flow over its state: the status texts, the dialogs, the offer and the installer's start,
// with the surroundings behind UpdaterPorts (the main window with Tk and worker threads; tests with
// recorders). No Tk and no network here.
//
//   begin_update_check(state, ports, silent)   the header button / the start-up timer
//     -> ports.start_check(silent) ... the worker's outcome comes back as
//   update_check_failed(state, ports, text, silent) or update_check_done(state, ports, manifest, silent)
//     -> on "yes": ports.start_download(manifest) ... then
//   update_download_failed(state, ports, text) or launch_verified_update(state, ports, path)
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/dialogs.hpp"
#include "update/manifest.hpp"
#include "update/update_state.hpp"

namespace kr::update {

class UpdaterPorts {
 public:
  virtual ~UpdaterPorts() = default;
  virtual void set_status(const std::string& text) = 0;  // the status strip's updater label
  virtual void set_button_enabled(bool enabled) = 0;     // the header button's state
  virtual core::Dialogs& dialogs() = 0;
  virtual void start_check(bool silent) = 0;                        // the manifest check on a worker thread
  virtual void start_download(const UpdateManifest& manifest) = 0;  // download_verified_update on a worker
  // Starts `program` with `arguments` in `working_dir` and does not wait; throws core::Failure with the
  // system's text when it cannot.
  virtual void start_process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& working_dir) = 0;
  virtual void close_program() = 0;  // the main window closes, and with it the program
};

// The argument the installer is started with.
inline constexpr const char* INSTALLER_SILENT_ARGUMENT = "/S";

// Starts a check unless the updater is busy (checking, asking, downloading or starting the installer):
// then nothing happens at all.
void begin_update_check(UpdateCheckState& state, UpdaterPorts& ports, bool silent);
void update_check_failed(UpdateCheckState& state, UpdaterPorts& ports, const std::string& error, bool silent);
// Offers a newer version with the question (even when silent); "yes" starts the download.
void update_check_done(UpdateCheckState& state, UpdaterPorts& ports, const UpdateManifest& manifest,
                       bool silent, const std::string& installed_version);
void update_download_failed(UpdateCheckState& state, UpdaterPorts& ports, const std::string& error);
// Starts the verified installer with "/S" in its own folder, then closes the program; a start that fails
// is reported as a download failure prefixed "Не удалось запустить установщик:" and a line break.
void launch_verified_update(UpdateCheckState& state, UpdaterPorts& ports, const std::filesystem::path& path);

}  // namespace kr::update
