/*
 * Works out where the program keeps its files. The folder chosen by resolve_app_data_dir is the
 * second argument for AppPaths::from, which joins the file names onto the two folders. Neither
 * creates anything on disk, so the caller must make the data folder before saving.
 */
#include "app/paths.hpp"

#include <system_error>

#include "core/utf16.hpp"
#include "domain/constants.hpp"

namespace kr::app {

AppPaths AppPaths::from(const std::filesystem::path& app_dir, const std::filesystem::path& app_data_dir) {
  AppPaths p;
  p.app_dir = app_dir;
  p.app_data_dir = app_data_dir;
  p.database_folder = app_dir / domain::DATABASE_FOLDER_NAME;
  p.items_cache_file = app_dir / domain::ITEMS_CACHE_FILE_NAME;
  p.tradeability_cache_file = app_data_dir / domain::TRADEABILITY_CACHE_FILE_NAME;
  p.auction_errors_file = app_data_dir / domain::AUCTION_ERRORS_FILE_NAME;
  p.market_items_file = app_data_dir / domain::MARKET_ITEMS_FILE_NAME;
  p.watchlist_file = app_data_dir / domain::WATCHLIST_FILE_NAME;
  p.calculator_file = app_data_dir / domain::CALCULATOR_FILE_NAME;
  p.trade_journal_file = app_data_dir / domain::TRADE_JOURNAL_FILE_NAME;
  p.market_snapshots_file = app_data_dir / domain::MARKET_SNAPSHOTS_FILE_NAME;
  p.config_file = app_data_dir / domain::CONFIG_FILE_NAME;
  p.updates_dir = app_data_dir / domain::UPDATES_FOLDER_NAME;
  return p;
}

std::optional<std::filesystem::path> resolve_app_data_dir(const std::optional<std::string>& local_app_data,
                                                          const std::optional<std::filesystem::path>& home) {
  std::filesystem::path base;
  // Set but empty counts as unset. Without the empty checks the result would be a bare relative
  // folder name.
  if (local_app_data && !local_app_data->empty())
    base = core::path_from_utf8(*local_app_data);
  else if (home && !home->empty())
    base = *home;
  else
    return std::nullopt;
  std::error_code ec;
  // Fixed now, so that a later change of working folder cannot move the data: "data" started from
  // "/run" gives "/run/data" plus the folder name. On error the base stays as it is.
  std::filesystem::path absolute = std::filesystem::absolute(base, ec);
  return (ec ? base : absolute) / domain::APP_DATA_FOLDER_NAME;
}

}  // namespace kr::app
