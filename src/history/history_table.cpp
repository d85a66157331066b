// The sales-history window's table: the rows through the filters, the statistics line, the sorted fill and
// the heading clicks; and opening a price graph of the rows shown.
#include <algorithm>

#include "history/history_paths.hpp"
#include "history/history_texts.hpp"
#include "history/history_window.hpp"
#include "history/price_graph.hpp"
#include "history/sale_rows.hpp"
#include "ui/kit/widgets.hpp"

namespace kr::history {

using tk::Obj;

void HistoryWindow::build_table() {
  const std::string table = path(paths::table);
  std::vector<Obj> keys;
  for (const Column& column : COLUMNS) keys.emplace_back(column.key);
  gui_.call({"ttk::treeview", table, "-columns", Obj::list(keys), "-show", "headings"});
  for (const Column& column : COLUMNS) {
    const std::string key(column.key);
    gui_.call({table, "heading", key, "-text", column.heading, "-anchor", "center", "-command",
               scope_.action("sort", [this, key] { sort_by(key); })});
    gui_.call({table, "column", key, "-width", column.width, "-anchor", "center"});
  }
  gui_.call({"pack", table, "-fill", "both", "-expand", 1, "-padx", 14, "-pady", ui::pair(0, 8)});
}

// Filters work on the sales already received, so no new download is made. With none received the
// statistics line keeps its present text instead of claiming that the filter found nothing.
void HistoryWindow::on_filter_change() {
  if (!state_.raw.empty()) render();
}

// Rebuilds the rows from raw on each call, so loosening a filter brings sales back. The table is
// refreshed before the empty check, which clears the old rows even when nothing matches.
void HistoryWindow::render() {
  SaleFilters filters;
  filters.quality = gui_.get_var(var("quality")).str();
  filters.upgrade = gui_.get_var(var("upgrade")).str();
  filters.period = gui_.get_var(var("period")).str();
  state_.rows = render_rows(state_.raw, filters, now_());
  refresh_tree();
  if (state_.rows.empty()) return set_stats(NOTHING_FOUND_TEXT, WARNING_COLOUR);
  set_stats(statistics_text(state_.selected ? state_.selected->name : std::string(), state_.rows),
            SHOWN_COLOUR);
}

void HistoryWindow::refresh_tree() {
  const std::string table = path(paths::table);
  gui_.call({table, "delete", gui_.call({table, "children", ""})});
  for (std::size_t i : sorted_order(state_.rows, state_.sort_col, state_.sort_reverse)) {
    const auto cells = cell_texts(state_.rows[i]);
    gui_.call({table, "insert", "", "end", "-values",
               Obj::list({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5]})});
  }
  for (const Column& column : COLUMNS)
    gui_.call(
        {table, "heading", column.key, "-text", heading_text(column, state_.sort_col, state_.sort_reverse)});
}

// A second click on the same column flips the direction: the table opens with date reversed, so
// the first click on date turns that off. Another column starts in its own first direction.
void HistoryWindow::sort_by(const std::string& column) {
  if (column == state_.sort_col) {
    state_.sort_reverse = !state_.sort_reverse;
  } else {
    state_.sort_col = column;
    state_.sort_reverse = first_direction_reverse(column);
  }
  refresh_tree();
}

void HistoryWindow::open_graph() {
  if (state_.rows.empty()) {
    const auto keep = shared_from_this();  // alive through the box's nested event loop
    return dialogs_.show_info(GRAPH_EMPTY_TITLE, GRAPH_EMPTY_TEXT);
  }
  const std::string top = top_ + ".graph" + std::to_string(++graphs_opened_);
  graphs_.add(gui_, top,
              std::make_shared<GraphWindow>(gui_, top, graph_series(state_.rows),
                                            state_.selected ? state_.selected->name : std::string()));
}

}  // namespace kr::history
