// One-time copy of data files that old portable builds kept beside the program or in the folder they were
// started from, into the data folder when it does not hold them yet.
#pragma once

#include <filesystem>
#include <optional>

#include "app/paths.hpp"

namespace kr::app {

// For each of "watchlist.json", "tradeability_cache.json", "market_items.json", "auction_errors.json" and
// "config.ini" whose target in the data folder does not exist (as anything): copies it byte for byte from
// paths.app_dir, else from `working_dir` (skipped when unknown), taking the first regular file found that
// is not the target itself. Failures are ignored (the next folder is tried); sources are never changed;
// nothing is reported. Each copy goes through a temporary file, so a failed one leaves no partial target.
void migrate_legacy_app_files(const AppPaths& paths, const std::optional<std::filesystem::path>& working_dir);

}  // namespace kr::app
