// The program folder, the per-user data folder and the path of every data file, computed once at start
// from the two folders. A value type: tests build as many as they need from temporary folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kr::app {

struct AppPaths {
  std::filesystem::path app_dir;       // APP_DIR: folder of the executable
  std::filesystem::path app_data_dir;  // APP_DATA_DIR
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
  std::filesystem::path updates_dir;  // the updater's downloads

  // Every path from the two folders (catalogue and items cache in app_dir, the rest in app_data_dir).
  static AppPaths from(const std::filesystem::path& app_dir, const std::filesystem::path& app_data_dir);
};

// APP_DATA_DIR: `local_app_data` joined with "KovraRadar" when it is set and not empty, else `home` joined
// with it; no value when neither is known. A relative base is taken from the working folder.
std::optional<std::filesystem::path> resolve_app_data_dir(const std::optional<std::string>& local_app_data,
                                                          const std::optional<std::filesystem::path>& home);

}  // namespace kr::app
