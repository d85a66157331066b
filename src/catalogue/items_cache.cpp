/*
 * Stores the catalogue as one JSON array and loads it back. A file that cannot be read or parsed
 * gives no value as a whole, while a single element without a usable id and name is merely passed
 * over. Loaded records go through add_known_market_items before they are returned; writing stores
 * them as given.
 */
#include "catalogue/items_cache.hpp"

#include "catalogue/catalogue_build.hpp"
#include "core/json.hpp"
#include "core/user_file.hpp"

namespace kr::catalogue {

std::optional<std::vector<ItemRecord>> load_database_cache(const std::filesystem::path& items_cache_file) {
  const core::FileRead read = core::read_file(items_cache_file, core::ITEMS_CACHE_BOUND);
  if (read.status != core::FileRead::Status::read) return std::nullopt;
  core::Json value;
  try {
    // Whatever the parser throws counts as an unusable cache and does not reach the caller.
    value = core::parse_json(read.bytes);
  } catch (...) {
    return std::nullopt;
  }
  if (!value.is_array() || value.empty()) return std::nullopt;
  std::vector<ItemRecord> records;
  records.reserve(value.size());
  for (const core::Json& element : value) {
    if (!element.is_object()) continue;
    const auto id = element.find("id");
    const auto name = element.find("name");
    // The end() tests come first because an iterator may be dereferenced only when its key was
    // found.
    if (id == element.end() || name == element.end() || !core::is_truthy(*id) || !core::is_truthy(*name))
      continue;
    const auto category = element.find("category");
    records.push_back(
        {core::text_form(*id), core::text_form(*name),
         category != element.end() && category->is_string() ? category->get<std::string>() : std::string()});
  }
  // Tested before the market step, so a list that this step empties is still returned as a value.
  if (records.empty()) return std::nullopt;
  return add_known_market_items(std::move(records));
}

void write_items_cache(const std::filesystem::path& items_cache_file,
                       const std::vector<ItemRecord>& records) {
  core::Json array = core::Json::array();
  for (const ItemRecord& r : records) {
    core::Json object = core::Json::object();
    object["id"] = r.id;
    object["name"] = r.name;
    object["category"] = r.category;
    array.push_back(std::move(object));
  }
  // Written over the old file itself: a write cut short leaves a file without its closing bracket, which
  // the next start does not use.
  core::write_file_in_place(items_cache_file, core::dump_pretty(array));
}

}  // namespace kr::catalogue
