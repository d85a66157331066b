/*
 * Decides what the calculator's search shows, which qualities a result allows and which JSON
 * record an add button produces. A query gives item records, a chosen record gives its quality
 * box, and record and quality together give the JSON that later becomes a CalculatorEntry. Names
 * are compared case-folded throughout, and the protoartifact and loot filter get their own
 * branches. Nothing is stored here: the catalogue, the entries and the id source are passed in.
 */
#include "calculator/calculator_search.hpp"

#include "core/text.hpp"
#include "domain/constants.hpp"

namespace kr::calculator {

using catalogue::ItemRecord;
using core::Json;

namespace {

// Both words must stay in case-folded form, because they are compared directly with folded text.
const std::string PROTO = "протоартефакт";
const std::string FILTER = "фильтр";

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

Json item_json(const ItemRecord& item) {
  Json out = Json::object();
  out["id"] = item.id;
  out["name"] = item.name;
  out["category"] = item.category;
  return out;
}

// The quality is part of the id, so two qualities of one item are separate entries, while image_id
// keeps the plain id for the icon lookup.
Json variant(const std::string& base_id, const std::string& base_name, const std::string& quality) {
  Json out = Json::object();
  out["id"] = base_id + ":qlt:" + quality;
  out["name"] = base_name + " — " + quality;
  out["image_id"] = base_id;
  return out;
}

}  // namespace

std::vector<std::string> rarity_choices() {
  std::vector<std::string> out{NO_QUALITY};
  for (auto name : domain::ARTIFACT_QUALITY_NAMES) out.emplace_back(name);
  return out;
}

std::vector<ItemRecord> calculator_search(const std::vector<ItemRecord>& database, std::string_view query) {
  const std::string needle = core::casefold(core::strip(query));
  std::vector<ItemRecord> results;
  // Counts code points, not bytes: a single Cyrillic letter already takes two bytes in UTF-8.
  if (core::to_u32(needle).size() < 2) return results;
  std::vector<std::string> folded;
  folded.reserve(database.size());
  for (const auto& item : database) folded.push_back(core::casefold(item.name));
  for (std::size_t i = 0; i < database.size(); ++i) {
    if (folded[i].rfind(needle, 0) == 0) results.push_back(database[i]);
  }
  for (std::size_t i = 0; i < database.size(); ++i) {
    // The prefix test is repeated to leave out items that the first loop has added.
    if (folded[i].rfind(needle, 0) != 0 && holds(folded[i], needle)) results.push_back(database[i]);
  }
  if (holds(PROTO, needle) || holds(needle, PROTO)) {
    bool named = false;
    // A catalogue item with exactly this name stands in for the built-in record, so the name is
    // not listed twice.
    for (const auto& item : results) named = named || core::casefold(item.name) == PROTO;
    if (!named) results.insert(results.begin(), ItemRecord{PROTOARTIFACT_ID, "Протоартефакт", ""});
  }
  // Inserted after the protoartifact, so the filter comes first when a query matches both.
  if (holds(FILTER, needle) || holds(needle, FILTER))
    results.insert(results.begin(), ItemRecord{LOOT_FILTER_ID, "Фильтр", ""});
  return results;
}

QualityBox quality_for_choice(const ItemRecord* chosen, const std::string& current) {
  const bool proto = chosen && core::casefold(chosen->name) == PROTO;
  const bool filter = chosen && chosen->id == LOOT_FILTER_ID;
  QualityBox box;
  if (filter) {
    box.values = {NO_QUALITY};
  } else if (proto) {
    const auto all = rarity_choices();
    // Takes elements 1 to 5: NO_QUALITY and the last quality are left out. rarity_choices must
    // return at least six elements for this range to be valid.
    box.values.assign(all.begin() + 1, all.begin() + 6);
  } else {
    box.values = rarity_choices();
  }
  box.current = current;
  bool listed = false;
  for (const auto& v : box.values) listed = listed || v == current;
  // A quality picked earlier survives if the new item allows it; otherwise the box falls back to a
  // listed value.
  if (!listed) box.current = proto ? "Обычный" : NO_QUALITY;
  return box;
}

Json record_for_add(const ItemRecord& chosen, const std::string& quality_shown) {
  std::string quality = quality_shown;
  // The name decides here, so a catalogue item called this is recorded under the built-in id,
  // whatever its own id is.
  if (core::casefold(chosen.name) == PROTO) {
    if (quality == NO_QUALITY) quality = "Обычный";
    return variant(PROTOARTIFACT_ID, "Протоартефакт", quality);
  }
  // The shown quality is ignored. Without an image_id, make_calculator_entry uses the id, which is
  // also the filter's icon key.
  if (chosen.id == LOOT_FILTER_ID) {
    Json out = Json::object();
    out["id"] = LOOT_FILTER_ID;
    out["name"] = chosen.name;
    return out;
  }
  if (quality != NO_QUALITY) return variant(chosen.id, chosen.name, quality);
  return item_json(chosen);
}

CustomAdd record_for_custom(const std::optional<std::string>& answer, const std::string& quality,
                            const std::vector<ItemRecord>& database,
                            const std::vector<CalculatorEntry>& items,
                            const std::function<std::string()>& new_id) {
  CustomAdd result;
  if (!answer) return result;
  const std::string base = core::strip(*answer);
  if (base.empty()) return result;
  const bool with_quality = quality != NO_QUALITY;
  const std::string name = with_quality ? base + " — " + quality : base;
  const std::string folded_name = core::casefold(name);
  for (const auto& entry : items) {
    // The quality is part of the compared name: "Прицел — Редкий" does not clash with a plain
    // "Прицел".
    if (core::casefold(entry.name) == folded_name) {
      result.outcome = CustomAdd::Outcome::duplicate;
      return result;
    }
  }
  result.outcome = CustomAdd::Outcome::add;
  const std::string folded_base = core::casefold(base);
  for (const auto& item : database) {
    if (core::casefold(item.name) == folded_base) {
      // With a quality the typed spelling is kept; without one the catalogue's own name is used.
      result.record = with_quality ? variant(item.id, base, quality) : item_json(item);
      return result;
    }
  }
  result.record = Json::object();
  // new_id is called only for a name that the catalogue does not know.
  result.record["id"] = "custom:" + new_id();
  result.record["name"] = name;
  return result;
}

std::string row_image_id(const CalculatorEntry& entry) {
  if (core::casefold(entry.name).rfind(PROTO, 0) == 0) return PROTOARTIFACT_ID;
  return entry.image_id.empty() ? entry.id : entry.image_id;
}

}  // namespace kr::calculator
