// The update check's state on the main window.
#pragma once

namespace kr::update {

struct UpdateCheckState {
  bool running = false;  // a check runs; a second one is not started meanwhile
};

}  // namespace kr::update
