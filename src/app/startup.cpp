/*
 * Turns a snapshot of the system environment into either a complete window setup or a described
 * failure. The steps run in a fixed order inside one try block, and the setup is assigned last, so
 * it has a value only when every earlier step passed. Two flags record which step threw, and the
 * message function later reads them to choose its text.
 */
#include "app/startup.hpp"

#include <system_error>
#include <utility>

#include "app/legacy_files.hpp"
#include "core/failure.hpp"
#include "core/user_file.hpp"
#include "core/utf16.hpp"
#include "domain/constants.hpp"
#include "net/ca_bundle.hpp"
#include "platform/system.hpp"

namespace kr::app {

StartupEnvironment real_startup_environment() {
  StartupEnvironment env;
  env.app_dir = platform::executable_dir();
  env.local_app_data = platform::environment(domain::LOCAL_APP_DATA_VARIABLE);
  // Home and working folder are optional: a Failure leaves the field empty and start-up goes on.
  try {
    env.home_dir = platform::home_dir();
  } catch (const core::Failure&) {
  }
  try {
    env.working_dir = platform::current_dir();
  } catch (const core::Failure&) {
  }
  return env;
}

void remove_stale_temporaries(const AppPaths& paths) {
  for (const auto* file : {&paths.watchlist_file, &paths.calculator_file, &paths.trade_journal_file,
                           &paths.tradeability_cache_file, &paths.market_items_file,
                           &paths.auction_errors_file, &paths.market_snapshots_file, &paths.config_file})
    core::remove_stale_temporaries(*file);
}

StartupResult prepare_start(const StartupEnvironment& env) {
  StartupResult result;
  try {
    // The data folder, created with its missing parents.
    const auto data_dir = resolve_app_data_dir(env.local_app_data, env.home_dir);
    if (!data_dir) throw core::Failure("OSError", "no LOCALAPPDATA and no home folder");
    std::error_code ec;
    std::filesystem::create_directories(*data_dir, ec);
    // The folder's presence decides, not ec. When ec is clear but the path is no directory,
    // ENOTDIR supplies the reason.
    if (!std::filesystem::is_directory(*data_dir)) {
      const std::string shown = "'" + core::path_utf8(*data_dir) + "'";
      throw ec ? core::os_error(ec, shown) : core::os_error(ENOTDIR, shown);
    }
    result.paths = AppPaths::from(env.app_dir, *data_dir);

    try {
      result.settings = load_install_settings(env.app_dir);
    } catch (const std::exception&) {
      // Set before rethrowing, because the outer handler keeps only the text and could not tell
      // which step failed.
      result.install_settings_refused = true;
      throw;
    }
    std::string ca_pem;
    try {
      ca_pem = net::read_ca_bundle(result.settings.ca_bundle_file);
    } catch (const std::exception&) {
      result.ca_bundle_refused = true;
      throw;
    }

    // Runs only after settings and bundle were accepted, so a refused start leaves the data files
    // untouched.
    remove_stale_temporaries(result.paths);
    migrate_legacy_app_files(result.paths, env.working_dir);

    result.setup = WindowSetup{result.paths, result.settings.service_base_url,
                               result.settings.support_contact_url, std::move(ca_pem)};
  } catch (const std::exception& e) {
    result.setup.reset();
    result.failure = core::describe_failure(e);
  }
  return result;
}

std::optional<std::string> start_failure_message(const StartupResult& result) {
  if (result.setup) return std::nullopt;
  if (result.install_settings_refused)
    return std::string("Не удалось прочитать настройки установки ") + INSTALL_SETTINGS_FILE_NAME +
           ", программа не может запуститься.\n\n" + result.failure;
  // Other failures, such as no data folder, give no message.
  if (!result.ca_bundle_refused) return std::nullopt;
  return "Набор корневых сертификатов не принят, программа не может безопасно связаться с сервером.\n\n" +
         result.failure;
}

// Reading the environment happens outside the other overload's try block, so its exceptions are
// caught here, with both refusal flags left false.
StartupResult prepare_start() {
  try {
    return prepare_start(real_startup_environment());
  } catch (const std::exception& e) {
    StartupResult result;
    result.failure = core::describe_failure(e);
    return result;
  }
}

}  // namespace kr::app
