// The items cache file (items_cache.json in the program folder): the catalogue written by a build, read
// at later starts instead of the game-data folder.
//
//   [
//     {
//       "id": "a1",
//       "name": "Аптечка",
//       "category": "medicine"
//     }
//   ]
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "catalogue/item_record.hpp"

namespace kr::catalogue {

// The usable records of the cache in file order, protoartefact removed (the result may then be empty), or
// no value when the cache is not to be used: missing, not readable by core::read_file (unreadable, not a
// regular file, over core::ITEMS_CACHE_BOUND), not UTF-8, not JSON, not a non-empty array, or without one
// object whose `id` and `name` are both present and not empty. Records are taken as stored (nothing trimmed
// or sorted; duplicates kept). A value that is not text is held in its text form (core::text_form); a
// `category` that is missing or not text is held as empty text.
std::optional<std::vector<ItemRecord>> load_database_cache(const std::filesystem::path& items_cache_file);

// Writes the records as the cache file: one JSON array of {"id", "name", "category"}, indentation 2,
// non-ASCII as it is, written in place over an older file (core::write_file_in_place, no temporary file).
// Throws core::Failure when the file cannot be written or is not a regular file.
void write_items_cache(const std::filesystem::path& items_cache_file, const std::vector<ItemRecord>& records);

}  // namespace kr::catalogue
