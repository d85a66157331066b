// One pass over the items folder: walk, parse every item file (in parallel, results kept in walk order),
// keep the last record of each id at its first place, drop the protoartefact, sort by lower-cased name.
// Pure work on the calling thread and its helpers; it posts nothing and shows nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/item_file.hpp"
#include "catalogue/item_record.hpp"

namespace kr::catalogue {

// A progress report falls on every file that brings `checked` to a multiple of this, unless that very
// file is skipped.
inline constexpr std::size_t PROGRESS_EVERY_FILES = 250;

struct BuildOptions {
  unsigned threads = 0;  // parsing threads including the caller's; 0: one per hardware thread
  ParseMode mode = ParseMode::fast;
};

struct ItemsScan {
  std::vector<ItemRecord> records;       // final catalogue order
  std::vector<std::string> lower_names;  // to_lower(name) of each record, same order
  std::size_t checked = 0;               // ".json" files met
  std::size_t found = 0;                 // records made, before duplicates were removed
};

// Called on the calling thread, in walk order, with the counts as they stood after that file.
using ProgressFn = std::function<void(std::size_t checked, std::size_t found)>;

// The items folder must exist; a folder that cannot be listed just contributes nothing.
ItemsScan scan_items_folder(const std::filesystem::path& items_folder, const BuildOptions& options = {},
                            const ProgressFn& progress = {});

// True for the record the auction has no market for: id "pre001" and the name "протоартефакт" under
// full case folding.
bool is_protoartefact(const ItemRecord& item);
// The same records in the same order, without the protoartefact records.
std::vector<ItemRecord> add_known_market_items(std::vector<ItemRecord> items);

// The number of threads `options` asks for (at least 1).
unsigned configured_threads(const BuildOptions& options);
// The number of parsing threads `options` gives for `files` item files (at least 1).
unsigned parsing_threads(const BuildOptions& options, std::size_t files);

}  // namespace kr::catalogue
