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

}  // namespace kr::scan::window
