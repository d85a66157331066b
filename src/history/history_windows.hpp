// The sales-history windows of the main window: every one still open, in opening order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "history/history_window.hpp"

namespace kr::history {

struct HistoryWindows {
  std::vector<std::unique_ptr<HistoryWindow>> windows;  // a window the user closed leaves the list
  int opened = 0;                                       // windows opened so far: ".history<n>"
  std::string closed_command;                           // the main window's <Destroy> command for them
};

}  // namespace kr::history
