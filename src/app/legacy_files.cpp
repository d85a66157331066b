/*
 * Fills gaps in the data folder from older locations. A fixed table pairs each file name with its
 * target and size bound, and for each missing target the search folders are tried in order until
 * one copy succeeds. The copy helper turns exceptions into false, so one bad source does not end
 * the run.
 */
#include "app/legacy_files.hpp"

#include <array>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/user_file.hpp"
#include "core/utf16.hpp"
#include "domain/constants.hpp"

namespace kr::app {
namespace {

namespace fs = std::filesystem;

// Works on the text of the path, so the file need not exist: "/a/../b/x" becomes "/b/x". If no
// absolute path can be had, p is used as given.
std::string normalised(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  return core::path_utf8((ec ? p : absolute).lexically_normal());
}

// Copies `source` (at most `bound` bytes) to `target`; false on any failure.
bool copy_bytes(const fs::path& source, const fs::path& target, std::size_t bound) noexcept {
  try {
    std::error_code ec;
    // A folder that already exists leaves ec clear, so only a real failure returns here.
    fs::create_directories(target.parent_path(), ec);
    if (ec) return false;
    // The whole source is in memory before the target is written, so a failed read leaves the
    // target untouched.
    const std::string bytes = core::read_file_bytes(source, bound);
    core::write_file_atomic(target, bytes);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void migrate_legacy_app_files(const AppPaths& paths, const std::optional<fs::path>& working_dir) {
  struct Legacy {
    const char* name;
    const fs::path* target;
    std::size_t bound;  // of the file's kind
  };
  const std::array<Legacy, 5> legacy_names{{
      {domain::WATCHLIST_FILE_NAME, &paths.watchlist_file, core::DATA_FILE_BOUND},
      {domain::TRADEABILITY_CACHE_FILE_NAME, &paths.tradeability_cache_file, core::DATA_FILE_BOUND},
      {domain::MARKET_ITEMS_FILE_NAME, &paths.market_items_file, core::DATA_FILE_BOUND},
      {domain::AUCTION_ERRORS_FILE_NAME, &paths.auction_errors_file, core::DATA_FILE_BOUND},
      {domain::CONFIG_FILE_NAME, &paths.config_file, core::SETTINGS_FILE_BOUND},
  }};
  std::vector<fs::path> search_dirs{paths.app_dir};
  if (working_dir) search_dirs.push_back(*working_dir);

  for (const auto& [name, target, bound] : legacy_names) {
    std::error_code ec;
    // An error while checking also gives false, so such a target counts as missing and the copy is
    // tried.
    if (fs::exists(*target, ec)) continue;
    const std::string target_text = normalised(*target);
    for (const fs::path& dir : search_dirs) {
      const fs::path source = dir / name;
      if (normalised(source) == target_text) continue;
      if (!fs::is_regular_file(source, ec)) continue;
      if (copy_bytes(source, *target, bound)) break;
    }
  }
}

}  // namespace kr::app
