// Reading the lots table's formatted cells back as numbers and ordering its rows by one column: rows
// without a number go last in both directions, and equal numbers keep their present order (a descending
// sort does not reverse ties). No widgets here; sort_main_table applies the order to the table.
//
//   parse_money_text("1 234 568 ₽") -> 1234568     read_percentage("+15.4%") -> 15.4
//   parse_money_text("—")           -> no value    read_plain_number("12")   -> 12
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kr::ui {

enum class CellRule { plain_number, percentage, money };
enum class SortDirection { ascending, descending };

// One column of the lots table: key, place of its value in a row, plain heading title, reading rule.
struct LotsColumn {
  std::string_view key;
  std::size_t position;
  std::string_view title;
  CellRule rule;
};

inline constexpr std::array<LotsColumn, 6> LOTS_COLUMNS = {{
    {"number", 0, "#", CellRule::plain_number},
    {"amount", 1, "Количество", CellRule::plain_number},
    {"bid", 2, "Текущая ставка", CellRule::money},
    {"buyout", 3, "Цена выкупа", CellRule::money},
    {"per_item", 4, "Цена за 1 шт.", CellRule::money},
    {"deviation", 5, "Отклонение", CellRule::percentage},
}};

// The column with that key, or nullptr.
const LotsColumn* find_lots_column(std::string_view key);

// Every rule ends by reading one plain decimal number (optional sign, digits with an optional point and
// fraction, optional exponent) with white space at both ends ignored; anything else is no value.
// Plain number: every blank (U+0020) removed first.
std::optional<double> read_plain_number(std::string_view cell);
// Percentage: every "%" and "+" removed, commas made points ("+5.3%" -> 5.3, "12,5%" -> 12.5).
std::optional<double> read_percentage(std::string_view cell);
// Money, as written by money(): "₽", blanks and no-break spaces removed; empty, "—" or "-" is no value;
// commas made points ("1 234,5 ₽" -> 1234.5).
std::optional<double> parse_money_text(std::string_view cell);
std::optional<double> read_cell(CellRule rule, std::string_view cell);

// Sort key of one row: `missing` when the cell gives no number.
struct SortKey {
  bool missing = true;
  double number = 0.0;
  bool operator==(const SortKey&) const = default;
};

// The key of a row by the column's rule; a row with fewer values than the column's position reads as "".
SortKey key_for(std::span<const std::string> row_values, const LotsColumn& column);

// Positions of the rows in their new order: rows with a number, stably by number in `direction`, then the
// rows without one in their present order.
std::vector<std::size_t> sorted_order(std::span<const SortKey> keys, SortDirection direction);

// The row ids reordered by `column`; `row_values[i]` are the values of `row_ids[i]` (present display order).
std::vector<std::string> sort_row_ids(std::span<const std::string> row_ids,
                                      std::span<const std::vector<std::string>> row_values,
                                      const LotsColumn& column, SortDirection direction);

// The table's sort state: no column until the first click.
struct TableSortState {
  std::optional<std::string> column;
  bool reverse = false;  // descending

  // A click on a heading: the sorted column reverses its direction, another column starts ascending.
  void click(std::string_view key);
  SortDirection direction() const { return reverse ? SortDirection::descending : SortDirection::ascending; }
  bool operator==(const TableSortState&) const = default;
};

// Heading text of the column `key`: its title, plus " ▲" (ascending) or " ▼" (descending) when it is the
// sorted column.
std::string heading_text(std::string_view key, std::string_view title, const TableSortState& state);

}  // namespace kr::ui
