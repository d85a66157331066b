// The purchase calculator's entries and their file calculator.json: reading (with the conversion of older
// stored forms), writing, and the add rule. Shows nothing; the window operations report failures.
//
//   [{"id": "gdj6", "name": "Детектор", "image_id": "gdj6", "price": "0"}]
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/user_file.hpp"

namespace kr::calculator {

inline constexpr const char* PROTOARTIFACT_ID = "calculator:protoartifact";
inline constexpr const char* LOOT_FILTER_ID = "calculator:loot-filter";

struct CalculatorEntry {
  std::string id;
  std::string name;
  std::string image_id;
  std::string price = "0";  // as typed

  core::Json to_json() const;  // {"id", "name", "image_id", "price"} in that order
  bool operator==(const CalculatorEntry&) const = default;
};

// The text of a stored member: core::text_form for text, numbers, booleans and null; arrays and objects
// as their compact JSON text with non-ASCII as it is (["a",1], {"ж":1}), unlike core::text_form.
std::string json_text(const core::Json& value);

struct CalculatorRead {
  std::vector<CalculatorEntry> entries;
  // The file could not be read (core::read_file), or no copy of a damaged one could be kept: why. The file
  // is then held: it is never replaced while the program runs.
  std::optional<std::string> failure;
};

// The entries of the file, normalised. Missing: no entries. Not UTF-8, not JSON or not an array: no
// entries, and a numbered copy "calculator.json.damaged" (".damaged.2" ...) is kept, as the first change
// replaces the file. Anything else: no entries and the failure.
CalculatorRead read_calculator_file(core::UserFile& file);
// Writes the whole list through a temporary file. Throws core::Failure("OSError", ...), also for a file
// held since its read.
void write_calculator_file(core::UserFile& file, const std::vector<CalculatorEntry>& entries);

// An entry with the same id, or a name equal under full case folding.
bool calculator_holds(const std::vector<CalculatorEntry>& entries, const std::string& id,
                      const std::string& name);
// A new entry from an item with "id", "name" and optionally "image_id"; price "0".
CalculatorEntry make_calculator_entry(const core::Json& item);

}  // namespace kr::calculator
