// The purchase calculator's state on the main window: its entries, as read from and written to their file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calculator/calculator_file.hpp"

namespace kr::calculator {

struct CalculatorState {
  std::vector<CalculatorEntry> calculator_items;
  std::optional<std::string> calculator_window;  // Tk path while the window is open
};

}  // namespace kr::calculator
