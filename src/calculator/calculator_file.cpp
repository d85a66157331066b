/*
 * Converts stored JSON elements into CalculatorEntry values and back. Reading drops elements
 * without a usable id or name and rewrites older ids in memory, so the converted form reaches the
 * disk with the next write of the whole list. make_calculator_entry and calculator_holds serve the
 * add path: the caller builds the entry first, then asks whether the list already has it.
 */
#include "calculator/calculator_file.hpp"

#include "core/json_array_file.hpp"
#include "core/text.hpp"

namespace kr::calculator {

using core::Json;

namespace {

const std::string PRE001 = "pre001";

// Replaces just the first occurrence, wherever it stands, so a suffix survives: "pre001:qlt:X"
// becomes "calculator:protoartifact:qlt:X".
std::string replace_first_pre001(std::string text) {
  const auto at = text.find(PRE001);
  if (at != std::string::npos) text.replace(at, PRE001.size(), PROTOARTIFACT_ID);
  return text;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

bool present_and_truthy(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && core::is_truthy(*it);
}

}  // namespace

Json CalculatorEntry::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["name"] = name;
  out["image_id"] = image_id;
  out["price"] = price;
  return out;
}

std::string json_text(const Json& value) {
  return value.is_structured() ? value.dump() : core::text_form(value);
}

CalculatorRead read_calculator_file(core::UserFile& file) {
  core::JsonArrayRead array = core::read_json_array_file(file);
  CalculatorRead read;
  read.failure = std::move(array.failure);
  std::vector<CalculatorEntry>& entries = read.entries;
  for (const Json& element : array.elements) {
    // A skipped element does not reach the list, so the next write leaves it out of the file too.
    if (!element.is_object() || !present_and_truthy(element, "id") || !present_and_truthy(element, "name")) {
      continue;
    }
    CalculatorEntry entry;
    const std::string stored_id = json_text(element["id"]);
    entry.name = json_text(element["name"]);
    // A filter-named entry with a "custom:" id takes the built-in id. With another id it keeps
    // that id and gets only the built-in picture.
    const bool named_filter = core::casefold(entry.name) == core::casefold("фильтр");
    entry.id =
        named_filter && starts_with(stored_id, "custom:") ? LOOT_FILTER_ID : replace_first_pre001(stored_id);
    if (named_filter) {
      entry.image_id = LOOT_FILTER_ID;
    } else {
      // A missing or falsy image_id falls back to the id as stored, and the older id is then
      // replaced in that text as well.
      const std::string image =
          present_and_truthy(element, "image_id") ? json_text(element["image_id"]) : stored_id;
      entry.image_id = replace_first_pre001(image);
    }
    const auto price = element.find("price");
    // Only an absent key gives "0"; a stored number such as 12 becomes the text "12".
    entry.price = price == element.end() ? "0" : json_text(*price);
    entries.push_back(std::move(entry));
  }
  return read;
}

void write_calculator_file(core::UserFile& file, const std::vector<CalculatorEntry>& entries) {
  std::vector<Json> elements;
  elements.reserve(entries.size());
  for (const auto& entry : entries) elements.push_back(entry.to_json());
  core::write_json_array_file(file, elements);
}

bool calculator_holds(const std::vector<CalculatorEntry>& entries, const std::string& id,
                      const std::string& name) {
  const std::string folded = core::casefold(name);
  for (const auto& entry : entries) {
    // Either match is enough, so a second entry with a new id but a known name counts as held.
    if (entry.id == id || core::casefold(entry.name) == folded) return true;
  }
  return false;
}

CalculatorEntry make_calculator_entry(const Json& item) {
  CalculatorEntry entry;
  entry.id = item.contains("id") ? json_text(item["id"]) : std::string();
  entry.name = item.contains("name") ? json_text(item["name"]) : std::string();
  entry.image_id = present_and_truthy(item, "image_id") ? json_text(item["image_id"]) : entry.id;
  entry.price = "0";
  return entry;
}

}  // namespace kr::calculator
