// The rules that turn an item file's JSON object into the three fields of its catalogue record: the id
// (given or taken from the file name), the name (text, or lines.ru / ru / text of a name object) and the
// category (given, or the folder path). Pure functions over core::Json, usable from any thread.
//
//   {"id": "a1", "name": {"lines": {"ru": " Бинт "}}} in "medicine/bandage/a1.json"
//     -> {"a1", "Бинт", "medicine/bandage"}
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalogue/item_record.hpp"
#include "core/json.hpp"

namespace kr::catalogue {

// The item's name: `name` when it is usable text (not blank), else the first usable one of
// name.lines.ru (only when name.lines is an object), name.ru and name.text; trimmed. No value otherwise.
std::optional<std::string> extract_item_name(const core::Json& data);

// The id of a file called `file_name` whose stored id is missing or empty: the name without its last
// extension, as Python's os.path.splitext takes it ("a.b.json" -> "a.b", ".json" -> ".json").
std::string id_from_file_name(std::string_view file_name);
// The same as a part of `file_name`.
std::string_view file_name_stem(std::string_view file_name);

// True when the file name ends in ".json" in any letter case. Lower-casing can only turn ASCII letters
// into "json" (no other character lower-cases to j, s, o or n), so an ASCII comparison is exact.
bool is_item_file_name(std::string_view file_name);

// The record of an item file's parsed value, or no value when the file is skipped (not an object, or no
// usable name). `folder` is the file's folder below the items folder ("." at the top, "/" between parts).
// A whole-number id too large for 64 bits reaches this as a float; ItemFileReader puts back its digits.
std::optional<ItemRecord> item_record_from_json(const core::Json& value, std::string_view file_name,
                                                std::string_view folder);

}  // namespace kr::catalogue
