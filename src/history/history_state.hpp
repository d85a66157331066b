// One sales-history window's state: the search hits, the item of the last download, the sales it
// received and the rows of the last rendering, and the table's sort. GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/item_record.hpp"
#include "core/json.hpp"
#include "history/sale_rows.hpp"

namespace kr::history {

struct HistoryState {
  std::vector<catalogue::ItemRecord> items;       // the result box's entries, at most 50
  std::optional<catalogue::ItemRecord> selected;  // the item whose download was started last
  // The sales of the last successful download, as received. Emptied when a download starts, so that no
  // other item's sales are shown or graphed under the new item's name.
  core::Json raw = core::Json::array();
  std::vector<SaleRow> rows;  // the last rendering, in the order of raw
  std::string sort_col = "date";
  bool sort_reverse = true;
};

}  // namespace kr::history
