// Cell readers and the stable row order of the lots table sort.
#include "ui/main/sort_keys.hpp"

#include <algorithm>

#include "core/numbers.hpp"
#include "core/text.hpp"

namespace kr::ui {

namespace {

// Turns formatted table cells back into numbers and works out a new row order from them.
// sort_row_ids drives the path: key_for picks the cell and reads it by the column's rule,
// sorted_order arranges row positions, and the ids are then copied out in that order. The readers
// clean the text in their own way and all end in read_decimal. TableSortState separately holds the
// chosen column and direction, which heading_text shows as an arrow.
constexpr std::string_view ROUBLE = "\u20BD";
// More than one byte long in UTF-8, so it is removed as a string, not as a single character.
constexpr std::string_view NO_BREAK_SPACE = "\u00A0";
constexpr std::string_view EM_DASH = "\u2014";

// The search resumes at the place of the cut, since the following text has moved there. `part`
// must not be empty: an empty one is found again at the same place and the loop would not end.
std::string remove_all(std::string text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
  return text;
}

std::string commas_to_points(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

// Exactly one plain decimal number, white space at both ends ignored. The character check keeps out the
// names (nan, inf), underscores and hex forms that the Python-float reader would otherwise take.
std::optional<double> read_decimal(std::string_view text) {
  const std::string stripped = core::strip(text);
  // A first filter only: "1-2" passes it, and the parser below has the last word.
  if (stripped.empty() || stripped.find_first_not_of("0123456789+-.eE") != std::string::npos) {
    return std::nullopt;
  }
  return core::parse_python_float(stripped);
}

}  // namespace

// The pointer leads into the constant table and stays valid for the whole run.
const LotsColumn* find_lots_column(std::string_view key) {
  for (const LotsColumn& column : LOTS_COLUMNS) {
    if (column.key == key) return &column;
  }
  return nullptr;
}

std::optional<double> read_plain_number(std::string_view cell) {
  return read_decimal(remove_all(std::string(cell), " "));
}

// A minus survives the clean-up: "-3,5%" gives -3.5.
std::optional<double> read_percentage(std::string_view cell) {
  return read_decimal(commas_to_points(remove_all(remove_all(std::string(cell), "%"), "+")));
}

std::optional<double> parse_money_text(std::string_view cell) {
  std::string text = remove_all(remove_all(remove_all(std::string(cell), ROUBLE), " "), NO_BREAK_SPACE);
  text = core::strip(text);
  // A lone "-" would pass the character check in read_decimal, so it is caught here.
  if (text.empty() || text == EM_DASH || text == "-") return std::nullopt;
  return read_decimal(commas_to_points(std::move(text)));
}

std::optional<double> read_cell(CellRule rule, std::string_view cell) {
  switch (rule) {
    case CellRule::plain_number:
      return read_plain_number(cell);
    case CellRule::percentage:
      return read_percentage(cell);
    case CellRule::money:
      return parse_money_text(cell);
  }
  return std::nullopt;
}

SortKey key_for(std::span<const std::string> row_values, const LotsColumn& column) {
  const std::string_view cell = column.position < row_values.size()
                                    ? std::string_view(row_values[column.position])
                                    : std::string_view();
  const auto number = read_cell(column.rule, cell);
  // A missing key carries 0.0, which makes it equal to a default SortKey.
  return number ? SortKey{false, *number} : SortKey{true, 0.0};
}

// Keys 5, none, 7, 5 give 0, 3, 2, 1 ascending and 2, 0, 3, 1 descending. Numbers must not be NaN,
// which would break the ordering std::stable_sort relies on.
std::vector<std::size_t> sorted_order(std::span<const SortKey> keys, SortDirection direction) {
  std::vector<std::size_t> with_value;
  std::vector<std::size_t> without_value;
  for (std::size_t i = 0; i < keys.size(); ++i) (keys[i].missing ? without_value : with_value).push_back(i);
  if (direction == SortDirection::ascending) {
    std::stable_sort(with_value.begin(), with_value.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a].number < keys[b].number; });
  } else {
    // Swapping the operands, not reversing the result, keeps ties in their present order.
    std::stable_sort(with_value.begin(), with_value.end(),
                     [&](std::size_t a, std::size_t b) { return keys[b].number < keys[a].number; });
  }
  with_value.insert(with_value.end(), without_value.begin(), without_value.end());
  return with_value;
}

std::vector<std::string> sort_row_ids(std::span<const std::string> row_ids,
                                      std::span<const std::vector<std::string>> row_values,
                                      const LotsColumn& column, SortDirection direction) {
  std::vector<SortKey> keys;
  keys.reserve(row_ids.size());
  for (std::size_t i = 0; i < row_ids.size(); ++i) {
    // An id without values gets a missing key, so it goes last instead of being dropped.
    keys.push_back(i < row_values.size() ? key_for(row_values[i], column) : SortKey{});
  }
  std::vector<std::string> out;
  out.reserve(row_ids.size());
  for (std::size_t i : sorted_order(keys, direction)) out.push_back(row_ids[i]);
  return out;
}

// Directions are not remembered per column: bid, bid, amount, bid ends with bid ascending.
void TableSortState::click(std::string_view key) {
  if (column && *column == key) {
    reverse = !reverse;
  } else {
    column = std::string(key);
    reverse = false;
  }
}

std::string heading_text(std::string_view key, std::string_view title, const TableSortState& state) {
  // Starts from the plain title each time, so arrows never pile up.
  std::string text(title);
  if (state.column && *state.column == key) text += state.reverse ? " \u25BC" : " \u25B2";
  return text;
}

}  // namespace kr::ui
