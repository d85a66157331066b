// The calculator window's rules without widgets: the search over the catalogue with the two built-in
// records, the quality box of a chosen result, and the records that its two add buttons hand on.
//
//   search "пр" -> [Протоартефакт (built in), Прицел…, Апгрейд прицела…]   quality "Редкий" of item
//   {"a1", "Прицел"} -> {"id": "a1:qlt:Редкий", "name": "Прицел — Редкий", "image_id": "a1"}
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calculator/calculator_file.hpp"
#include "catalogue/item_record.hpp"
#include "core/json.hpp"

namespace kr::calculator {

inline constexpr const char* NO_QUALITY = "Без разделения";

// NO_QUALITY, then the six quality names from "Обычный" to "Легендарный".
std::vector<std::string> rarity_choices();

// Items whose case-folded name starts with the trimmed, case-folded query, then those that contain it
// elsewhere; the loot filter and the protoartifact in front when the query is part of their names (or
// holds them). Under two characters: nothing.
std::vector<catalogue::ItemRecord> calculator_search(const std::vector<catalogue::ItemRecord>& database,
                                                     std::string_view query);

// The quality box after a result was chosen (`chosen` none when the index is not valid).
struct QualityBox {
  std::vector<std::string> values;
  std::string current;
};
QualityBox quality_for_choice(const catalogue::ItemRecord* chosen, const std::string& current);

// What "+ ДОБАВИТЬ" hands to add_calculator_item for the chosen result and the shown quality.
core::Json record_for_add(const catalogue::ItemRecord& chosen, const std::string& quality);

// What "+ СВОЙ ПРЕДМЕТ" does with a typed name.
struct CustomAdd {
  enum class Outcome { nothing, duplicate, add };
  Outcome outcome = Outcome::nothing;
  core::Json record;  // for add
};
CustomAdd record_for_custom(const std::optional<std::string>& answer, const std::string& quality,
                            const std::vector<catalogue::ItemRecord>& database,
                            const std::vector<CalculatorEntry>& items,
                            const std::function<std::string()>& new_id);

// The icon key of a row: the protoartifact's for names starting with "протоартефакт" (any case), else the
// entry's image_id, else its id.
std::string row_image_id(const CalculatorEntry& entry);

}  // namespace kr::calculator
