/*
 * Turns the stored watchlist into records and back, and reads the id, name and limit out of one
 * record. Loading and saving go through the JSON array helpers in core; the readers below take a
 * single record and answer with an empty value instead of throwing when a field is absent or of an
 * unsuitable type. Typed limits take a separate path: parse_limit_input cleans the text first and
 * then reports a status next to the number.
 */
#include "radar/watchlist_file.hpp"

#include <charconv>
#include <cmath>

#include "core/failure.hpp"
#include "core/json_array_file.hpp"
#include "core/numbers.hpp"
#include "core/text.hpp"

namespace kr::radar {

using core::Json;

WatchlistRead read_watchlist_file(core::UserFile& file) {
  core::JsonArrayRead array = core::read_json_array_file(file);
  WatchlistRead read;
  using Status = core::JsonArrayRead::Status;
  // Missing and loaded return at once; the other three states go on to the failure check below,
  // which can still turn them into unreadable.
  switch (array.status) {
    case Status::missing:
      return read;
    case Status::loaded:
      read.status = WatchlistRead::Status::loaded;
      // An element that is no record names no item: it is left out (the file itself stays as it is).
      for (auto& element : array.elements)
        if (element.is_object()) read.items.push_back(std::move(element));
      return read;
    case Status::not_array:
      read.status = WatchlistRead::Status::not_array;
      break;
    case Status::damaged:
      read.status = WatchlistRead::Status::damaged;
      break;
    case Status::unreadable:
      read.status = WatchlistRead::Status::unreadable;
      break;
  }
  // No copy of the damaged content could be kept: the file is held like an unreadable one.
  if (array.failure) {
    read.status = WatchlistRead::Status::unreadable;
    read.failure = std::move(*array.failure);
  }
  return read;
}

void write_watchlist_file(core::UserFile& file, const std::vector<Json>& items) {
  core::write_json_array_file(file, items);
}

Json make_watch_item(const std::string& id, const std::string& name) {
  Json item = Json::object();
  item["id"] = id;
  item["name"] = name;
  return item;
}

std::optional<std::string> watch_item_id(const Json& item) {
  if (!item.is_object()) return std::nullopt;
  const auto it = item.find("id");
  if (it == item.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  // A whole number becomes its digits, so 42 and "42" name the same item; fractions and booleans
  // give no id.
  if (it->is_number_integer()) return it->dump();
  return std::nullopt;
}

std::string watch_item_name(const Json& item) {
  if (!item.is_object()) return {};
  const auto it = item.find("name");
  if (it == item.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  // Other kinds appear as their JSON text, for example 42 as "42".
  return it->dump();
}

std::optional<double> watch_item_limit(const Json& item) {
  if (!item.is_object()) return std::nullopt;
  const auto it = item.find("max_buy_price");
  if (it == item.end()) return std::nullopt;
  std::optional<double> value;
  if (it->is_number() && !it->is_boolean()) {
    value = it->get<double>();
  } else if (it->is_string()) {
    value = core::parse_python_float(it->get_ref<const std::string&>());
  }
  // Numeric text may spell an infinity or a NaN, so finiteness is tested after both branches. Zero
  // means no limit.
  if (!value || !std::isfinite(*value) || *value == 0.0) return std::nullopt;
  return value;
}

std::string limit_entry_text(const Json& item) {
  const auto limit = watch_item_limit(item);
  return limit ? whole_part_text(*limit) : std::string();
}

LimitInput parse_limit_input(std::string_view text) {
  const std::string stripped = core::strip(text);
  std::string cleaned;
  const std::string rouble = "₽";
  for (std::size_t i = 0; i < stripped.size();) {
    if (stripped[i] == ' ') {
      ++i;
    } else if (stripped.compare(i, rouble.size(), rouble) == 0) {
      i += rouble.size();
    } else {
      cleaned += stripped[i] == ',' ? '.' : stripped[i];
      ++i;
    }
  }
  LimitInput input;
  const auto value = core::parse_number(cleaned, core::DECIMAL_GRAMMAR);
  // The status starts as unreadable, so this early return already reports the bad text.
  if (!value || !std::isfinite(*value)) return input;
  input.value = *value;
  input.status = *value > 0 ? LimitInput::Status::ok : LimitInput::Status::not_positive;
  return input;
}

std::string whole_part_text(double value) {
  const double whole = std::trunc(value);
  // Also catches negative zero: -0.5 is cut to -0.0, which would otherwise print as "-0".
  if (whole == 0.0) return "0";
  // The largest double has 309 digits before the point, so a finite value fits with its sign.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
  return std::string(buffer, result.ptr);
}

}  // namespace kr::radar
