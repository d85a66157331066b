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

namespace {

// `text` as a JSON string, escaped as core::dump_pretty escapes it.
void append_json_text(std::string& out, const std::string& text) {
  out += core::dump_line(core::Json(text));
}

}  // namespace

void write_items_cache(const std::filesystem::path& items_cache_file,
                       const std::vector<ItemRecord>& records) {
  // The text core::dump_pretty gives for the array of {"id", "name", "category"} objects, written straight
  // from the records rather than through a tree of thousands of JSON objects.
  std::string text;
  if (records.empty()) {
    text = "[]";
  } else {
    text.reserve(records.size() * 128);
    text += '[';
    for (const ItemRecord& r : records) {
      if (&r != &records.front()) text += ',';
      text += "\n  {\n    \"id\": ";
      append_json_text(text, r.id);
      text += ",\n    \"name\": ";
      append_json_text(text, r.name);
      text += ",\n    \"category\": ";
      append_json_text(text, r.category);
      text += "\n  }";
    }
    text += "\n]";
  }
  // Written over the old file itself: a write cut short leaves a file without its closing bracket, which
  // the next start does not use.
  core::write_file_in_place(items_cache_file, text);
}

}  // namespace kr::catalogue
