// What the scanner window shows, without Tk: the progress texts and the grouped result rows.
//
//   progress_percent_text(1, 8) -> "12%"   (5, 8) -> "62%" (halves to even)   (2, 3) -> "67%"
//   progress_counts_text(3, 8, 1) -> "Проверено: 3 / 8   •   Найдено выгодных: 1"
//
// Deals with the same item, quality, upgrade and unit price (to six decimals) make one row; rows come in
// the order of their first deal's deviation (lowest first, ties in arrival order). group_results builds
// the rows of a whole list at once; ResultTable keeps them while deals arrive one at a time, together
// with the order the table shows them in, and tells what one arrival changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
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

// The choice of the two artefact combo boxes that lets every deal through.
inline constexpr const char* ALL = "Все";

// What the artefact combo boxes let through: ordinary items always; artefacts of the chosen quality (a
// name of ARTIFACT_QUALITY_NAMES; another text filters nothing) and the chosen upgrade ("+12"; "+" signs
// dropped, a text that is then no whole number filters nothing; a deal without a level counts as 0).
struct ArtifactView {
  std::string quality = ALL, upgrade = ALL;
  bool shows(const engine::GlobalDeal& deal) const;
};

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
std::vector<std::size_t> sorted_order(std::string_view column, const std::vector<std::string>& cells,
                                      bool reverse);

// The grouped rows of the stored deals, kept up to date one arrival at a time, and the order in which the
// table shows them. After every arrival, every filter change (refilter) and every reset the shown order is
// what a full regrouping gives (group_results of the visible deals) sorted stably by the recorded sort:
// rows with equal keys in deviation order. A heading click (sort) re-sorts the shown order as it stands,
// so ties keep the order the previous sort left, until the next arrival puts them back in deviation order.
//
// Every stored deal has a row, hidden or not, so that a filter change only hides and shows rows: a row
// with a visible deal is shown and its cells sum its visible deals; a row without one is hidden and its
// cells sum all of its deals (what it shows once the filter lets all of them through).
//
//   add(a at 500 000, -50 %)           -> added row 0 at 0          shown: a
//   add(b at 700 000, -30 %)           -> added row 1 at 1          shown: a b
//   add(a at 500 000 again)            -> updated row 0 at 0        shown: a (2 lots) b
//   add(c, hidden)                     -> added row 2, not shown    shown: a (2 lots) b
//   sort("same_price", descending)     ->                           shown: a b
//
// Numbers as the engine supplies them (finite); a NaN deviation has no defined order.
class ResultTable {
 public:
  struct Change {
    enum class Kind { none, added, updated };
    Kind kind = Kind::none;    // none: no row's cells changed (a hidden deal of a shown row)
    std::size_t row = 0;       // the row's number in rows()
    bool shown = false;        // the row is in order() now; a hidden one has no position
    std::size_t position = 0;  // shown: its place in order() now
    bool moved = false;        // updated: its place changed, or it was hidden until now
    bool reordered = false;    // other rows changed places too: show order() whole
  };

  // Starts over from `deals`, of which `visible` are shown (all when it is empty).
  void reset(const std::vector<engine::GlobalDeal>& deals, const std::vector<bool>& visible,
             const ResultSort& sort);
  void clear() { reset({}, {}, ResultSort{}); }
  // One more stored deal, after the ones before.
  Change add(const engine::GlobalDeal& deal, bool visible, const ResultSort& sort);
  // A new choice of the visible deals among the same `deals` the table holds (stored() of them): rows
  // are shown or hidden, and the shown order is sorted whole. Returns the rows whose cells changed, in
  // row order (none when each row's deals are all shown or all hidden, as with the artefact view).
  std::vector<std::size_t> refilter(const std::vector<engine::GlobalDeal>& deals,
                                    const std::vector<bool>& visible, const ResultSort& sort);
  // Re-sorts the shown order stably by `column` (descending when `reverse`); false for an unknown column.
  bool sort(std::string_view column, bool reverse);

  // The rows in the order they were made, hidden ones too; row n's cells and the place of its first deal
  // (its first visible one while it is shown) in the stored list.
  const std::vector<ResultRow>& rows() const { return rows_; }
  bool shown(std::size_t row) const { return visible_count_[row] > 0; }
  // Row numbers of the shown rows in the order the table shows them.
  const std::vector<std::size_t>& order() const { return order_; }
  // How many deals were offered since the last reset (shown or not).
  std::size_t stored() const { return stored_; }

 private:
  struct Sums {
    double deviation = 0;  // of the first deal summed
    std::int64_t lots = 0, amount = 0;
    double total_buyout = 0, difference_total = 0;
  };
  using Key = std::tuple<std::string, std::optional<std::int64_t>, std::optional<std::int64_t>, double>;

  struct Taken {
    std::size_t row = 0;
    bool added = false, was_shown = false, changed = false;
  };
  // Files the newest stored deal (number stored_ - 1) under its row.
  Taken take(const engine::GlobalDeal& deal, bool visible);
  // Starts the row's cells and sums over again from one deal, then adds a deal to them.
  void restart(std::size_t row, const engine::GlobalDeal& deal, std::size_t deal_index);
  void accumulate(std::size_t row, const engine::GlobalDeal& deal);
  // Row a is shown before row b in the recorded sort (ties by deviation, then by first deal).
  bool before(std::size_t a, std::size_t b) const;
  // Where the row stands, or would stand, in order_ while order_ is in order.
  std::size_t place_of(std::size_t row) const;
  std::size_t insert_in_place(std::size_t row);
  void use_column(std::string_view column, bool reverse);
  void sort_whole();
  bool in_order() const;

  std::map<Key, std::size_t> index_;
  std::vector<ResultRow> rows_;
  std::vector<Sums> sums_;
  std::vector<std::vector<std::size_t>> deals_of_;  // each row's stored deals, in arrival order
  std::vector<std::size_t> visible_count_;          // each row's visible deals
  std::vector<bool> visible_;                       // each stored deal
  std::vector<std::size_t> order_;
  std::size_t stored_ = 0;
  int column_ = -1;  // the column order_ is sorted by, -1 for deviation order alone
  bool reverse_ = false;
  bool in_order_ = true;       // order_ is the full regrouping's order under column_ and reverse_
  std::vector<SortKey> keys_;  // each row's key in column_
};

}  // namespace kr::scan::window
