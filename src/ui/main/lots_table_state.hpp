// The lots table's sort on the main window: the column clicked last and its direction, kept across loads.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kr::ui {

struct LotsTableState {
  std::optional<std::string> main_table_sort_col;  // a key of LOTS_COLUMNS, no value before the first click
  bool main_table_sort_reverse = false;
  // Column key -> plain heading title, in display order (set when the table is made).
  std::vector<std::pair<std::string, std::string>> main_tree_headings;
};

}  // namespace kr::ui
