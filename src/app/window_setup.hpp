// What the main window is given at construction: the folders and data-file paths, the service address and
// the certificate-authority bundle. The executable fills it from the real places and install.ini; tests
// fill it with a temporary data folder and the fake service.
#pragma once

#include <filesystem>
#include <string>

namespace kr::app {

struct WindowSetup {
  std::filesystem::path app_dir;       // program folder: catalogue and items cache
  std::filesystem::path app_data_dir;  // per-user data folder, exists
  std::filesystem::path database_folder;
  std::filesystem::path items_cache_file;
  std::filesystem::path tradeability_cache_file;
  std::filesystem::path auction_errors_file;
  std::filesystem::path market_items_file;
  std::filesystem::path watchlist_file;
  std::filesystem::path calculator_file;
  std::filesystem::path trade_journal_file;
  std::filesystem::path market_snapshots_file;
  std::filesystem::path config_file;

  std::string service_base_url;     // "https://host[:port]", no trailing slash
  std::string support_contact_url;  // opened by the support button
  std::string ca_pem;               // the trusted roots, PEM text read once at start
};

}  // namespace kr::app
