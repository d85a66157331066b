// The updater's one state on the main window: idle, checking the manifest, asking the user, downloading the
// installer, starting it. A check starts only from idle, so a second check, a second question or a second
// download of the same ".part" file can never run beside the first.
#pragma once

namespace kr::update {

enum class UpdaterPhase { idle, checking, asking, downloading, launching };

struct UpdateCheckState {
  UpdaterPhase phase = UpdaterPhase::idle;
  // True while a manifest check is under way (`_update_check_running`).
  bool running() const { return phase == UpdaterPhase::checking; }
};

}  // namespace kr::update
