// The purchase calculator's state on the main window: its entries, as read from and written to their file,
// and the icon index, built on the first icon lookup and kept for the life of the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calculator/calculator_file.hpp"
#include "calculator/calculator_icons.hpp"

namespace kr::calculator {

struct CalculatorState {
  std::vector<CalculatorEntry> calculator_items;
  std::optional<IconIndex> _calculator_icon_paths;
  // calculator.json was there but did not read: a copy is kept before the first save replaces it.
};

}  // namespace kr::calculator
