// The updater on the main window: the flow of update/updater.hpp with the status-strip label, the header
// button, the dialogs, the two worker threads (check and download) and the installer's start.
#include "app/install_settings.hpp"
#include "app/kovra_auction_radar.hpp"
#include "core/failure.hpp"
#include "domain/constants.hpp"
#include "platform/process.hpp"
#include "ui/main/widget_paths.hpp"
#include "update/manifest_fetch.hpp"
#include "update/update_download.hpp"
#include "update/updater.hpp"

namespace kr {

namespace paths = ui::paths;

namespace {

// The endpoint owns its strings and shares the client, so a worker can keep it without reaching
// back into the window.
update::UpdateEndpoint update_endpoint(const KovraAuctionRadar& w) {
  return {w.clients.update, update::update_host_of(w.setup.service_base_url), domain::APP_VERSION};
}

// What a worker hands back: a value, or the text of its failure.
template <class T>
struct Outcome {
  // Success is decided by this field alone: when it is empty the outcome is a failure, even if the
  // error text is empty too.
  std::optional<T> value;
  std::string error;
};

}  // namespace

// The updater's surroundings on the main window; a member class, so that its workers' completions reach
// the window's private steps.
class KovraAuctionRadar::UpdateWindowPorts final : public update::UpdaterPorts {
 public:
  // Holds nothing but the window reference, so a new object can be made on the stack for each
  // step; what must last between steps is kept in the window's update_check.
  explicit UpdateWindowPorts(KovraAuctionRadar& w) : w_(w) {}

  // While ui_ready() is false the text is dropped, not kept for later.
  void set_status(const std::string& text) override {
    if (w_.ui_ready()) w_.gui.call({paths::ui_update_state, "configure", "-text", text});
  }
  void set_button_enabled(bool enabled) override {
    if (w_.ui_ready())
      w_.gui.call({paths::update_button, "configure", "-state", enabled ? "normal" : "disabled"});
  }
  core::Dialogs& dialogs() override { return w_.dialogs; }

  void start_check(bool silent) override {
    // The completion below captures the window through this reference and not `this`: the ports
    // object is a local of the step that made it and is gone once that step returns, while the
    // worker still runs.
    KovraAuctionRadar& w = w_;
    // The endpoint and the address are computed here, on the calling thread, and moved into the
    // worker's closure, so the worker itself reads no member of the window.
    w.update_checks.start(
        [endpoint = update_endpoint(w),
         url = app::update_manifest_url(w.setup.service_base_url)](const tk::StopToken&) {
          Outcome<update::UpdateManifest> outcome;
          try {
            outcome.value = update::fetch_update_manifest(endpoint, url);
          } catch (const std::exception& e) {
            // The exception becomes text inside the worker, so a failed check reaches the
            // completion as an ordinary outcome and the phase can return to idle.
            outcome.error = update::update_check_failure_text(e);
          }
          return outcome;
        },
        [&w, silent](Outcome<update::UpdateManifest> outcome) {
          // The silent flag travels in the completion because UpdateCheckState does not hold it.
          if (outcome.value)
            w._update_check_done(*outcome.value, silent);
          else
            w._update_check_failed(outcome.error, silent);
        });
  }

  // The manifest is copied into the worker. The reference leads back to the outcome of the check's
  // completion, which is destroyed when that completion returns, possibly long before the download
  // ends.
  void start_download(const update::UpdateManifest& manifest) override {
    KovraAuctionRadar& w = w_;
    // _download_update_worker: the verified download, its path or its failure's own text.
    w.update_downloads.start(
        [endpoint = update_endpoint(w), manifest, folder = w.setup.updates_dir](const tk::StopToken&) {
          Outcome<std::filesystem::path> outcome;
          try {
            outcome.value = update::download_verified_update(endpoint, manifest, folder);
          } catch (const std::exception& e) {
            outcome.error = core::message_of(e);
          }
          return outcome;
        },
        [&w](Outcome<std::filesystem::path> outcome) {
          if (outcome.value)
            w._launch_verified_update(*outcome.value);
          else
            w._update_download_failed(outcome.error);
        });
  }

  void start_process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& working_dir) override {
    // A hook in the setup takes the place of the real start. The two hooks are tested separately,
    // so setting one leaves the other action real.
    if (w_.setup.installer_hooks.start_process) {
      w_.setup.installer_hooks.start_process(program, arguments, working_dir);
    } else {
      platform::start_process({program, arguments, working_dir});
    }
  }
  void close_program() override {
    if (w_.setup.installer_hooks.close_program) {
      w_.setup.installer_hooks.close_program();
    } else {
      // Destroying "." takes down every widget of the window with it, so this has to be the last
      // thing the flow asks for.
      w_.gui.call({"destroy", "."});
    }
  }

 private:
  KovraAuctionRadar& w_;
};

// Returns once the worker has been started; the result arrives later through _update_check_done or
// _update_check_failed. A call while the updater is not idle leaves everything as it is.
void KovraAuctionRadar::check_for_updates_async(bool silent) {
  UpdateWindowPorts ports(*this);
  update::begin_update_check(update_check, ports, silent);
}

void KovraAuctionRadar::_update_check_failed(const std::string& error, bool silent) {
  UpdateWindowPorts ports(*this);
  update::update_check_failed(update_check, ports, error, silent);
}

// Stays on the stack for as long as the offer's question is open, with the manifest still owned by
// the caller.
void KovraAuctionRadar::_update_check_done(const update::UpdateManifest& manifest, bool silent) {
  UpdateWindowPorts ports(*this);
  update::update_check_done(update_check, ports, manifest, silent, domain::APP_VERSION);
}

void KovraAuctionRadar::_update_download_failed(const std::string& error) {
  UpdateWindowPorts ports(*this);
  update::update_download_failed(update_check, ports, error);
}

void KovraAuctionRadar::_launch_verified_update(const std::filesystem::path& path) {
  UpdateWindowPorts ports(*this);
  update::launch_verified_update(update_check, ports, path);
}

}  // namespace kr
