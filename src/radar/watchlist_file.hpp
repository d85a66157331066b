// The watchlist file watchlist.json and the personal limit typed by the user: reading, writing, and the
// readings of one stored record (id, name, limit). Records are kept exactly as stored, extra keys included;
// nothing here shows a dialog.
//
//   [{"id": "gdj6", "name": "Детектор узкого диапазона «Эльбрус»", "max_buy_price": 25000000.0}]
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/user_file.hpp"

namespace kr::radar {

struct WatchlistRead {
  enum class Status {
    missing,     // no file: the list stays as it was
    not_array,   // valid JSON of another kind: the list stays as it was; a copy of the file is kept
    loaded,      // an array: `items` are its elements that are records, as stored
    damaged,     // read, but not UTF-8 or not JSON: the list becomes empty; a copy of the file is kept
    unreadable,  // anything else (core::read_file), or no copy could be kept: `failure` says why, and the
                 // file is held, never to be replaced while the program runs
  };
  Status status = Status::missing;
  std::vector<core::Json> items;
  std::string failure;
};

// Reads the file once at start-up (core::read_json_array_file: a number too large for a double reads as
// an infinity, which is no limit); keeps a numbered copy of a file whose content the first save will
// replace unread ("watchlist.json.damaged", then ".damaged.2" ...), once for one content.
WatchlistRead read_watchlist_file(core::UserFile& file);
// The whole list as one JSON array (indent 2, UTF-8 as it is), through a temporary file, so a failed write
// leaves the old file whole. Throws core::Failure, also for a file held since its read.
void write_watchlist_file(core::UserFile& file, const std::vector<core::Json>& items);

// {"id": id, "name": name}, in that order.
core::Json make_watch_item(const std::string& id, const std::string& name);
// The record's `id` as text (text as stored, whole numbers as digits); no value when it has none.
std::optional<std::string> watch_item_id(const core::Json& item);
// The record's `name` as text; empty text when it has none.
std::string watch_item_name(const core::Json& item);

// The personal limit of a record as a number: no value when `max_buy_price` is missing, empty text, zero or
// cannot be read as a finite number (numeric text counts).
std::optional<double> watch_item_limit(const core::Json& item);
// What the limit entry shows for a record: the limit's whole part in plain digits, or empty text.
std::string limit_entry_text(const core::Json& item);

// The user's limit text read as a price: surrounding white space dropped, every blank and "₽" removed,
// "," read as ".", then a plain decimal number (sign, digits, point, exponent; no inf or nan).
struct LimitInput {
  enum class Status { ok, unreadable, not_positive };
  Status status = Status::unreadable;
  double value = 0;
};
LimitInput parse_limit_input(std::string_view text);

// The whole part of a finite number cut toward zero, in plain digits: 1500.75 -> "1500".
std::string whole_part_text(double value);

}  // namespace kr::radar
