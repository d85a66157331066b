#include "app/legacy_files.hpp"

#include <array>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "domain/constants.hpp"

namespace kr::app {
namespace {

namespace fs = std::filesystem;

std::string normalised(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  return (ec ? p : absolute).lexically_normal().string();
}

// Copies `source` to `target`; false on any failure.
bool copy_bytes(const fs::path& source, const fs::path& target) noexcept {
  try {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return false;
    const std::string bytes = core::read_file_bytes(source);
    core::write_file_atomic(target, bytes);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void migrate_legacy_app_files(const AppPaths& paths, const std::optional<fs::path>& working_dir) {
  const std::array<std::pair<const char*, const fs::path*>, 5> legacy_names{{
      {domain::WATCHLIST_FILE_NAME, &paths.watchlist_file},
      {domain::TRADEABILITY_CACHE_FILE_NAME, &paths.tradeability_cache_file},
      {domain::MARKET_ITEMS_FILE_NAME, &paths.market_items_file},
      {domain::AUCTION_ERRORS_FILE_NAME, &paths.auction_errors_file},
      {domain::CONFIG_FILE_NAME, &paths.config_file},
  }};
  std::vector<fs::path> search_dirs{paths.app_dir};
  if (working_dir) search_dirs.push_back(*working_dir);

  for (const auto& [name, target] : legacy_names) {
    std::error_code ec;
    if (fs::exists(*target, ec)) continue;
    const std::string target_text = normalised(*target);
    for (const fs::path& dir : search_dirs) {
      const fs::path source = dir / name;
      if (normalised(source) == target_text) continue;
      if (!fs::is_regular_file(source, ec)) continue;
      if (copy_bytes(source, *target)) break;
    }
  }
}

}  // namespace kr::app
