// What the scanner window shows, without Tk: the progress texts and the grouped result rows.
//
//   progress_percent_text(1, 8) -> "12%"   (5, 8) -> "62%" (halves to even)   (2, 3) -> "67%"
//   progress_counts_text(3, 8, 1) -> "Проверено: 3 / 8   •   Найдено выгодных: 1"
//
// Deals with the same item, quality, upgrade and unit price (to six decimals) make one row; rows come in
// the order of their first deal's deviation (lowest first, ties in arrival order).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "scan/engine/global_deal.hpp"

namespace kr::scan::window {

inline constexpr std::size_t RESULT_COLUMN_COUNT = 14;

double progress_percent(std::size_t current, std::size_t total);
std::string progress_percent_text(std::size_t current, std::size_t total);
std::string progress_counts_text(std::size_t current, std::size_t total, std::size_t found);

struct ResultRow {
  std::size_t first_deal = 0;  // index of the group's first deal in the stored results
  std::array<std::string, RESULT_COLUMN_COUNT> cells;
};

// The rows of `deals` that `visible` lets through (all when it is empty).
std::vector<ResultRow> group_results(const std::vector<engine::GlobalDeal>& deals,
                                     const std::vector<bool>& visible = {});

// The column ids of the results table, in column order; -1 for an unknown id.
extern const std::array<const char*, RESULT_COLUMN_COUNT> RESULT_COLUMNS;
int result_column_index(std::string_view column);

// The user's sort of the results table; kept by the main window across openings of the scanner window.
struct ResultSort {
  std::string column;  // empty: deviation order only
  bool reverse = false;
  // A heading click: the same column flips the direction; a new one sorts descending ("name" ascending).
  void click(const std::string& column_id);
};

// The sort key of a cell: numeric columns (all but name, quality and confidence) read the text as a
// number with every "₽", "%", space and no-break space removed and "," as the point ("—" gives 0); the
// others compare the lower-cased text by code point.
struct SortKey {
  double number = 0;
  std::string text;
  bool numeric = false;
};
SortKey result_sort_key(std::string_view column, std::string_view cell);
// The new order of rows whose cells in `column` are `cells`: stable both ways (equal keys keep their order
// in a descending sort too). Returns positions into `cells`.
std::vector<std::size_t> sorted_order(std::string_view column, const std::vector<std::string>& cells, bool reverse);

}  // namespace kr::scan::window
