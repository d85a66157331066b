// The sales-history windows of the main window: every one still open, in opening order.
#pragma once

#include "history/history_window.hpp"
#include "tk/window_list.hpp"

namespace kr::history {

struct HistoryWindows {
  tk::WindowList<HistoryWindow> windows;  // a window the user closed leaves the list
  int opened = 0;                         // windows opened so far: ".history<n>"
};

}  // namespace kr::history
