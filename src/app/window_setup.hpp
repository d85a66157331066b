// What the main window is given at construction: the folders and data-file paths (AppPaths), the service
// address, the support link and the certificate-authority bundle, and the seams that tests set. The
// executable fills it from the real places and install.ini and leaves the seams as they are; tests fill it
// with a temporary data folder and the fake service.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/paths.hpp"

namespace kr::app {

// How the updater starts the installer and closes the program; unset: platform::start_process and
// destroying ".". Tests set both to recorders.
struct InstallerHooks {
  std::function<void(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& working_dir)>
      start_process;
  std::function<void()> close_program;
};

struct WindowSetup : AppPaths {     // app_data_dir exists
  std::string service_base_url;     // "https://host[:port]", no trailing slash
  std::string support_contact_url;  // opened by the support button
  std::string ca_pem;               // the trusted roots, PEM text read once at start

  // Seams for tests.
  InstallerHooks installer_hooks{};
  // A Telegram dialog's pause between two checks of a link; unset: its own (notify::TELEGRAM_POLL_DELAY_MS).
  std::optional<int> telegram_poll_delay_ms{};
};

}  // namespace kr::app
