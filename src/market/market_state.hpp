// The item market view's state on the main window: which item is open and whether its load runs.
#pragma once

#include <optional>
#include <string>

namespace kr::market {

struct MarketViewState {
  std::optional<std::string> current_item_id;  // the open item, set by select_item
  std::optional<std::string> current_item_name;
  bool is_loading = false;  // a load of the current item runs (one at a time)
};

}  // namespace kr::market
