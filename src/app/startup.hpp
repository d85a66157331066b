// The start-up steps before the main window: program and data folders (the latter created), data-file
// paths, installation settings, the certificate-authority bundle (read and checked once), the clearing of
// temporary files that killed saves left, and the copy of legacy data files. Any failure means: end with exit
// status 1, showing nothing, except a refused install.ini or certificate-authority bundle, which
// start_failure_message() words for standard error and a dialog.
//
//   int main() {
//     auto start = kr::app::prepare_start();
//     if (!start.setup) return 1;
//     ... construct the main window with *start.setup, run the event loop ...
//   }
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/install_settings.hpp"
#include "app/paths.hpp"
#include "app/window_setup.hpp"

namespace kr::app {

// What start-up reads from the system; tests build their own.
struct StartupEnvironment {
  std::filesystem::path app_dir;                     // folder of the executable
  std::optional<std::string> local_app_data;         // LOCALAPPDATA, if set
  std::optional<std::filesystem::path> home_dir;     // the user's home folder, if known
  std::optional<std::filesystem::path> working_dir;  // the working folder at start, if known
};

// The real environment. Throws core::Failure when the executable's folder cannot be found.
StartupEnvironment real_startup_environment();

struct StartupResult {
  std::optional<WindowSetup> setup;       // no value: end with exit status 1, no window
  std::string failure;                    // why not, as "<kind>: <message>" (for tests and diagnostics)
  bool install_settings_refused = false;  // the failure is install.ini's (unreadable or not valid)
  bool ca_bundle_refused = false;         // the failure is the certificate-authority bundle's
  AppPaths paths;                         // filled as far as start-up came
  InstallSettings settings;

  int exit_status() const { return setup ? 0 : 1; }
};

// What to tell the user about a failed start, or no value where nothing is shown (every failure but a
// refused install.ini or bundle): the file, why it was refused, and that the program cannot go on without it.
std::optional<std::string> start_failure_message(const StartupResult& result);

// Removes what saves that a killed process never finished left of every data file written through a
// temporary file (core::remove_stale_temporaries); a step of prepare_start, before the legacy copy.
void remove_stale_temporaries(const AppPaths& paths);

// Every start-up step up to, not including, the main window.
StartupResult prepare_start(const StartupEnvironment& env);
// The same on the real environment.
StartupResult prepare_start();

}  // namespace kr::app
