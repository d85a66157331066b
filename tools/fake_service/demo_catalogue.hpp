// Which item ids the demo service has data for, read from an items cache file or a game-data folder, and
// which of them are artefacts (category starting with "artefact").
#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>

namespace kr::demo {

struct DemoCatalogue {
  std::unordered_set<std::string> items;
  std::unordered_set<std::string> artefacts;
};

// `path`: an items_cache.json file (a JSON list of {id, name, category}), or a game-data folder (its
// "ru/items" folder when it has one, else the folder itself) of one JSON file per item. Unreadable files and
// records without an id are skipped. Throws std::runtime_error when `path` is neither a file nor a folder.
DemoCatalogue load_demo_catalogue(const std::filesystem::path& path);

}  // namespace kr::demo
