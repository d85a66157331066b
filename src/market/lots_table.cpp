// The lots table's widget side: filling it with a load's rows, and ordering it by a column on a click on a
// heading or again after every load. The order itself comes from ui/main/sort_keys.hpp; here the cells
// are read afresh from the table, the rows are put in the new order with one `children` call, and the
// headings get their arrows.
#include <string>
#include <vector>

#include "app/kovra_auction_radar.hpp"
#include "ui/main/sort_keys.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {

namespace paths = ui::paths;

using tk::Obj;

void KovraAuctionRadar::_fill_lots_table(const std::vector<market::LotRow>& rows) {
  gui.call({paths::tree, "delete", gui.call({paths::tree, "children", ""})});
  for (const market::LotRow& row : rows) {
    const Obj values =
        Obj::list({row.values[0], row.values[1], row.values[2], row.values[3], row.values[4], row.values[5]});
    gui.call({paths::tree, "insert", "", "end", "-values", values, "-tags", Obj::list({row.tag})});
  }
}

void KovraAuctionRadar::sort_main_table(const std::string& col) {
  if (ui::find_lots_column(col) == nullptr) return;
  ui::TableSortState state{lots_table.main_table_sort_col, lots_table.main_table_sort_reverse};
  state.click(col);
  lots_table.main_table_sort_col = state.column;
  lots_table.main_table_sort_reverse = state.reverse;
  _apply_main_table_sort();
}

void KovraAuctionRadar::_apply_main_table_sort() {
  if (!lots_table.main_table_sort_col) return;
  const ui::LotsColumn* column = ui::find_lots_column(*lots_table.main_table_sort_col);
  if (column == nullptr) return;
  const ui::TableSortState state{lots_table.main_table_sort_col, lots_table.main_table_sort_reverse};

  std::vector<std::string> ids;
  std::vector<std::vector<std::string>> values;
  for (const Obj& id : gui.call({paths::tree, "children", ""}).elements()) {
    ids.push_back(id.str());
    std::vector<std::string>& row = values.emplace_back();
    for (const Obj& cell : gui.call({paths::tree, "item", id, "-values"}).elements())
      row.push_back(cell.str());
  }
  const std::vector<std::string> order = ui::sort_row_ids(ids, values, *column, state.direction());
  gui.call({paths::tree, "children", "", Obj::list(order)});

  // The headings keep the commands they were made with (each calls sort_main_table with its own key).
  for (const auto& [key, title] : lots_table.main_tree_headings)
    gui.call({paths::tree, "heading", key, "-text", ui::heading_text(key, title, state)});
}

}  // namespace kr
