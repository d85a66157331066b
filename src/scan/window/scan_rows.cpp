/*
 * Turns single deals into the rows of the results table and keeps those rows grouped, filtered and
 * sorted while deals arrive. Deals with the same id, quality, upgrade and price share one row: its
 * descriptive cells come from its first counted deal, its sums from all counted deals.
 * group_results does this in one pass, while ResultTable holds the same grouping as state and
 * changes only what a new deal touches. Rows refer to deals by index, so the caller's deal list
 * must keep its order between calls. Sorting works on keys parsed back from the displayed cells,
 * with deviation and arrival order settling ties.
 */
#include "scan/window/scan_rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "domain/constants.hpp"
#include "domain/money.hpp"

namespace kr::scan::window {

// A total of zero gives 0 and avoids the division. The result is not clamped, so a current above
// total gives more than 100.
double progress_percent(std::size_t current, std::size_t total) {
  return total > 0 ? static_cast<double>(current) / static_cast<double>(total) * 100.0 : 0.0;
}

std::string progress_percent_text(std::size_t current, std::size_t total) {
  // nearbyint keeps the default rounding: halves go to the even neighbour.
  const double rounded = std::nearbyint(progress_percent(current, total));
  // For example, 1 of 8 is 12.5 and shows "12%", while 3 of 8 is 37.5 and shows "38%".
  return std::to_string(static_cast<long long>(rounded)) + "%";
}

std::string progress_counts_text(std::size_t current, std::size_t total, std::size_t found) {
  return "Проверено: " + std::to_string(current) + " / " + std::to_string(total) +
         "   •   Найдено выгодных: " + std::to_string(found);
}

namespace {

using Key = std::tuple<std::string, std::optional<std::int64_t>, std::optional<std::int64_t>, double>;

double six_decimals(double v) {
  return std::nearbyint(v * 1e6) / 1e6;
}

// The shortest decimal text that reads back as `v`, a whole value with ".0" added.
std::string shortest(double v) {
  char buf[64];
  // Seventeen significant digits are enough to read any finite double back exactly, so the loop
  // needs no further fallback. 0.43 fails as "0.4" and stops at "0.43".
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  std::string s = buf;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string one_decimal_percent(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f%%", v);
  std::string s = buf;
  // A small negative value such as -0.04 is printed as "-0.0%"; the sign is dropped so that it
  // reads as zero.
  if (s == "-0.0%") s = "0.0%";
  return s;
}

// One row while it is being summed; first is the index of the deal that supplies its descriptive
// cells.
struct Group {
  std::size_t first = 0;
  std::int64_t lots = 0, amount = 0;
  double total_buyout = 0, difference_total = 0;
};

// These positions must match RESULT_COLUMNS, where 4 is "same_price" and 11 to 13 are "amount",
// "total" and "difference". first_deal_cells leaves the same four empty.
constexpr std::size_t LOTS_CELL = 4, AMOUNT_CELL = 11, TOTAL_CELL = 12,
                      DIFFERENCE_CELL = 13;  // the cells of a group's sums

// The cells that come from a row's first deal; the sums are left empty.
std::array<std::string, RESULT_COLUMN_COUNT> first_deal_cells(const engine::GlobalDeal& d) {
  const std::string quality = d.is_artifact ? d.quality : std::string();
  std::string upgrade(domain::NO_PRICE);
  if (d.is_artifact && d.ptn) upgrade = "+" + std::to_string(*d.ptn);
  return {d.name,
          quality.empty() ? std::string(domain::NO_PRICE) : quality,
          std::move(upgrade),
          domain::money(d.cheapest),
          {},
          domain::money(d.median),
          std::to_string(d.history_count),
          d.stats.sales_per_day ? shortest(*d.stats.sales_per_day) : std::string(domain::NO_PRICE),
          d.stats.confidence.empty() ? std::string(domain::NO_PRICE) : d.stats.confidence,
          domain::money(d.stats.resale_estimate),
          one_decimal_percent(d.deviation),
          {},
          {},
          {}};
}

// Rewrites all four sum cells together, so a row never shows a new count beside an old total.
void put_sums(std::array<std::string, RESULT_COLUMN_COUNT>& cells, std::int64_t lots, std::int64_t amount,
              double total_buyout, double difference_total) {
  cells[LOTS_CELL] = std::to_string(lots);
  cells[AMOUNT_CELL] = std::to_string(amount);
  cells[TOTAL_CELL] = domain::money(total_buyout);
  cells[DIFFERENCE_CELL] = domain::money(difference_total);
}

// Tells whether a further deal can alter a row's sort key: the other cells are fixed by the first
// deal. The column must not be negative, as the cast would make it a huge index.
bool is_sum_column(int column) {
  const auto c = static_cast<std::size_t>(column);
  return c == LOTS_CELL || c == AMOUNT_CELL || c == TOTAL_CELL || c == DIFFERENCE_CELL;
}

bool key_less(const SortKey& x, const SortKey& y) {
  return x.numeric ? x.number < y.number : x.text < y.text;
}

}  // namespace

// An empty visible means that every deal counts; otherwise it needs one entry per deal. Three
// visible deals with one key and amounts 2, 3 and 5 give one row with 3 lots and amount 10.
std::vector<ResultRow> group_results(const std::vector<engine::GlobalDeal>& deals,
                                     const std::vector<bool>& visible) {
  std::map<Key, std::size_t> index;
  std::vector<Group> groups;
  for (std::size_t i = 0; i < deals.size(); ++i) {
    if (!visible.empty() && !visible[i]) continue;
    const engine::GlobalDeal& d = deals[i];
    const Key key{d.id, d.qlt, d.ptn, six_decimals(d.cheapest)};
    // The map only finds the group; groups itself stays in order of first appearance, which the
    // stable sort below relies on for equal deviations.
    auto [it, added] = index.emplace(key, groups.size());
    if (added) groups.push_back(Group{i});
    Group& g = groups[it->second];
    ++g.lots;
    g.amount += d.amount;
    g.total_buyout += d.total_buyout;
    g.difference_total += d.difference_total;
  }
  std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
    // Lowest deviation first, so -40 comes before -25.
    return deals[a.first].deviation < deals[b.first].deviation;
  });
  std::vector<ResultRow> rows;
  rows.reserve(groups.size());
  for (const Group& g : groups) {
    ResultRow row{g.first, first_deal_cells(deals[g.first])};
    put_sums(row.cells, g.lots, g.amount, g.total_buyout, g.difference_total);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Only artifacts are filtered; other deals pass under any setting. A quality name that is not in
// the table, or an upgrade text that is not a number, restricts nothing.
bool ArtifactView::shows(const engine::GlobalDeal& deal) const {
  if (!deal.is_artifact) return true;
  if (quality != ALL) {
    for (std::size_t q = 0; q < domain::ARTIFACT_QUALITY_NAMES.size(); ++q) {
      if (domain::ARTIFACT_QUALITY_NAMES[q] != quality) continue;
      // A name's position in the table is the quality number that deals carry.
      if (deal.qlt != static_cast<std::int64_t>(q)) return false;
      break;
    }
  }
  if (upgrade != ALL) {
    std::string digits;
    for (char c : upgrade)
      if (c != '+') digits += c;
    const std::optional<std::int64_t> level = core::parse_python_int(digits);
    // A deal without an upgrade level counts as level 0 here, so "+0" shows it. The grouping key
    // still keeps a missing level and 0 apart.
    if (level && deal.ptn.value_or(0) != *level) return false;
  }
  return true;
}

// The order is that of the cells in a row; moving a name means moving its cell in first_deal_cells
// and the sum positions too.
const std::array<const char*, RESULT_COLUMN_COUNT> RESULT_COLUMNS = {
    "name",  "quality",    "upgrade", "buyout",   "same_price", "median", "history_count",
    "daily", "confidence", "resale",  "discount", "amount",     "total",  "difference"};

int result_column_index(std::string_view column) {
  for (std::size_t i = 0; i < RESULT_COLUMNS.size(); ++i)
    if (column == RESULT_COLUMNS[i]) return static_cast<int>(i);
  return -1;
}

// A second click on the same column flips the direction. A new column starts with the largest
// values first, except the name, which starts from the beginning of the alphabet.
void ResultSort::click(const std::string& column_id) {
  if (column_id == column) {
    reverse = !reverse;
    return;
  }
  column = column_id;
  reverse = column_id != "name";
}

// Undoes the display formatting: "1 500 ₽" becomes 1500, "-12.5%" becomes -12.5 and "+5" becomes
// 5. A cell that is no number, such as the mark for a missing price, keeps the default number of
// SortKey.
SortKey result_sort_key(std::string_view column, std::string_view cell) {
  SortKey key;
  if (column == "name" || column == "quality" || column == "confidence") {
    key.text = core::to_lower(cell);
    return key;
  }
  key.numeric = true;
  std::string digits;
  for (std::size_t i = 0; i < cell.size();) {
    // The rouble sign takes three bytes in UTF-8 and the no-break space below takes two, so they
    // are compared and skipped as whole sequences.
    if (cell.substr(i, 3) == "₽") {
      i += 3;
      continue;
    }
    if (cell.substr(i, 2) == "\xC2\xA0") {
      i += 2;
      continue;
    }
    const char c = cell[i++];
    if (c == '%' || c == ' ') continue;
    digits += c == ',' ? '.' : c;
  }
  // A sign, digits and at most one point; anything else is not a number.
  std::size_t i = (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) ? 1 : 0;
  bool any_digit = false, point = false, ok = i < digits.size();
  for (std::size_t j = i; j < digits.size() && ok; ++j) {
    if (digits[j] >= '0' && digits[j] <= '9')
      any_digit = true;
    else if (digits[j] == '.' && !point)
      point = true;
    else
      ok = false;
  }
  if (ok && any_digit) key.number = std::strtod(digits.c_str(), nullptr);
  return key;
}

// Returns cell indices in sorted order. Reversing swaps the operands and not the finished list, so
// equal cells keep their original order in both directions.
std::vector<std::size_t> sorted_order(std::string_view column, const std::vector<std::string>& cells,
                                      bool reverse) {
  std::vector<SortKey> keys;
  keys.reserve(cells.size());
  for (const std::string& c : cells) keys.push_back(result_sort_key(column, c));
  std::vector<std::size_t> order(cells.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const SortKey& x = reverse ? keys[b] : keys[a];
    const SortKey& y = reverse ? keys[a] : keys[b];
    return x.numeric ? x.number < y.number : x.text < y.text;
  });
  return order;
}

// Rebuilds everything from the full deal list. With column_ at -1, take() computes no sort keys,
// and use_column() then makes each row's key once, from its final sums.
void ResultTable::reset(const std::vector<engine::GlobalDeal>& deals, const std::vector<bool>& visible,
                        const ResultSort& sort) {
  index_.clear();
  rows_.clear();
  sums_.clear();
  deals_of_.clear();
  visible_count_.clear();
  visible_.clear();
  order_.clear();
  keys_.clear();
  column_ = -1;
  reverse_ = false;
  stored_ = 0;
  for (std::size_t i = 0; i < deals.size(); ++i) {
    // Counted before take(), which uses stored_ - 1 as the index of the deal.
    ++stored_;
    const bool shows = visible.empty() || visible[i];
    visible_.push_back(shows);
    take(deals[i], shows);
  }
  for (std::size_t r = 0; r < rows_.size(); ++r)
    if (shown(r)) order_.push_back(r);
  use_column(sort.column, sort.reverse);
  sort_whole();
}

// Files one deal under its row without touching order_; placing the row is left to the caller. A
// shown row sums its visible deals, a hidden row all of its deals.
ResultTable::Taken ResultTable::take(const engine::GlobalDeal& d, bool visible) {
  const std::size_t deal_index = stored_ - 1;
  auto [it, added] = index_.emplace(Key{d.id, d.qlt, d.ptn, six_decimals(d.cheapest)}, rows_.size());
  const std::size_t row = it->second;
  if (added) {
    rows_.push_back(ResultRow{deal_index, {}});
    sums_.emplace_back();
    deals_of_.emplace_back();
    visible_count_.push_back(0);
    // Keeps keys_ parallel to rows_, since accumulate() writes to keys_[row].
    if (column_ >= 0) keys_.emplace_back();
  }
  // was_shown must be read before the visible count below is raised, otherwise the first visible
  // deal of a hidden row would go unnoticed.
  Taken t{row, added, !added && shown(row), true};
  deals_of_[row].push_back(deal_index);
  if (visible) ++visible_count_[row];
  if (added || (visible && !t.was_shown)) {
    // Starting over drops the hidden deals from the sums: a row with three hidden deals that gets
    // a visible one shows 1 lot, not 4.
    restart(row, d, deal_index);  // a new row, or the first visible deal of a hidden one
  } else if (visible || !t.was_shown) {
    accumulate(row, d);
  } else {
    t.changed = false;  // hidden under a shown row
  }
  return t;
}

void ResultTable::restart(std::size_t row, const engine::GlobalDeal& d, std::size_t deal_index) {
  rows_[row] = ResultRow{deal_index, first_deal_cells(d)};
  sums_[row] = Sums{d.deviation};
  accumulate(row, d);
}

void ResultTable::accumulate(std::size_t row, const engine::GlobalDeal& d) {
  Sums& s = sums_[row];
  ++s.lots;
  s.amount += d.amount;
  s.total_buyout += d.total_buyout;
  s.difference_total += d.difference_total;
  put_sums(rows_[row].cells, s.lots, s.amount, s.total_buyout, s.difference_total);
  // The key is parsed from the cell just rewritten. order_ may no longer fit it, which add() and
  // refilter() put right.
  if (column_ >= 0) {
    const auto c = static_cast<std::size_t>(column_);
    keys_[row] = result_sort_key(RESULT_COLUMNS[c], rows_[row].cells[c]);
  }
}

// Adds one deal and reports what the table widget has to change. While order_ is sorted, one row
// is placed by binary search; after a change of column or direction, or a sort() that left ties in
// another order, everything is sorted again.
ResultTable::Change ResultTable::add(const engine::GlobalDeal& deal, bool visible, const ResultSort& sort) {
  ++stored_;
  visible_.push_back(visible);
  const int wanted = sort.column.empty() ? -1 : result_column_index(sort.column);
  if (wanted != column_ || (wanted >= 0 && sort.reverse != reverse_)) {
    use_column(sort.column, sort.reverse);
    in_order_ = false;
  }
  std::optional<std::size_t> old_position;  // under the row's old key, while order_ is sorted by it
  if (visible && in_order_) {
    const auto found = index_.find(Key{deal.id, deal.qlt, deal.ptn, six_decimals(deal.cheapest)});
    // The binary search works only with the key that order_ was sorted by, so the place is looked
    // up before take() changes it.
    if (found != index_.end() && shown(found->second)) old_position = place_of(found->second);
  }
  const Taken t = take(deal, visible);
  Change change;
  change.row = t.row;
  change.shown = shown(t.row);
  const bool appears = visible && !t.was_shown;  // a new row or a hidden one, now shown
  if (t.changed) change.kind = t.added ? Change::Kind::added : Change::Kind::updated;
  if (appears) {
    change.moved = !t.added;
    if (in_order_) {
      change.position = insert_in_place(t.row);
    } else {
      order_.push_back(t.row);
    }
  } else if (visible && in_order_) {
    // old_position is set here: a visible deal whose row was already shown passed the same tests
    // above.
    change.position = *old_position;
    if (is_sum_column(column_)) {
      // The row is taken out before the search, because its changed key would break the sorted
      // order that place_of() needs.
      order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(*old_position));
      change.position = insert_in_place(t.row);
      change.moved = change.position != *old_position;
    }
  }
  if (!in_order_) {
    // A row that has just appeared is already at the end of this copy, so reordered stays false if
    // the end is its right place.
    const std::vector<std::size_t> shown_before = order_;
    sort_whole();
    change.reordered = order_ != shown_before;
    if (change.kind != Change::Kind::none && change.shown) {
      change.position =
          static_cast<std::size_t>(std::find(order_.begin(), order_.end(), t.row) - order_.begin());
      change.moved = change.kind == Change::Kind::updated && (change.reordered || appears);
    }
  }
  return change;
}

// Applies a new filter to the stored deals and returns the rows whose cells were rebuilt. Rows
// that only appear or vanish with the same cells are not in that list.
std::vector<std::size_t> ResultTable::refilter(const std::vector<engine::GlobalDeal>& deals,
                                               const std::vector<bool>& visible, const ResultSort& sort) {
  const auto shows = [&](std::size_t i) { return visible.empty() || visible[i]; };
  std::vector<std::size_t> changed;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const std::vector<std::size_t>& of = deals_of_[r];
    std::size_t count = 0;
    for (std::size_t i : of) count += shows(i) ? 1 : 0;
    // The cells sum the visible deals, or all of them when none is: the same deals, the same cells.
    bool same = true;
    // Compares the old and new contribution of each deal, so it must run before visible_count_ and
    // visible_ are overwritten. If all three deals of a row become hidden, it still sums the same
    // three, and nothing is rebuilt.
    for (std::size_t i : of)
      if ((visible_count_[r] == 0 || visible_[i]) != (count == 0 || shows(i))) {
        same = false;
        break;
      }
    visible_count_[r] = count;
    if (same) continue;
    bool first = true;
    for (std::size_t i : of) {
      if (count > 0 && !shows(i)) continue;
      if (first) {
        restart(r, deals[i], i);
        first = false;
      } else {
        accumulate(r, deals[i]);
      }
    }
    changed.push_back(r);
  }
  for (std::size_t i = 0; i < visible_.size(); ++i) visible_[i] = shows(i);
  order_.clear();
  for (std::size_t r = 0; r < rows_.size(); ++r)
    if (shown(r)) order_.push_back(r);
  use_column(sort.column, sort.reverse);
  sort_whole();
  return changed;
}

// Needs order_ sorted under the current keys. before() never ties two different rows, so for a row
// already in order_ the lower bound is exactly its place.
std::size_t ResultTable::place_of(std::size_t row) const {
  const auto at = std::lower_bound(order_.begin(), order_.end(), row,
                                   [&](std::size_t x, std::size_t y) { return before(x, y); });
  return static_cast<std::size_t>(at - order_.begin());
}

std::size_t ResultTable::insert_in_place(std::size_t row) {
  const std::size_t at = place_of(row);
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at), row);
  return at;
}

// Sorts from the order now on display and lets equal keys keep their places, unlike before(). An
// unknown column returns false and changes nothing.
bool ResultTable::sort(std::string_view column, bool reverse) {
  if (result_column_index(column) < 0) return false;
  use_column(column, reverse);
  std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
    return reverse_ ? key_less(keys_[b], keys_[a]) : key_less(keys_[a], keys_[b]);
  });
  // Ties kept from the earlier order may contradict before(); then the flag stays false and the
  // next add() sorts everything.
  in_order_ = in_order();
  return true;
}

// The full row order: sort key, then deviation, then arrival. Only the key follows the direction;
// the lowest deviation leads among ties either way. Without a column this gives the order of
// group_results.
bool ResultTable::before(std::size_t a, std::size_t b) const {
  if (column_ >= 0) {
    const SortKey& x = reverse_ ? keys_[b] : keys_[a];
    const SortKey& y = reverse_ ? keys_[a] : keys_[b];
    if (key_less(x, y)) return true;
    if (key_less(y, x)) return false;
  }
  if (sums_[a].deviation < sums_[b].deviation) return true;
  if (sums_[b].deviation < sums_[a].deviation) return false;
  return rows_[a].first_deal < rows_[b].first_deal;
}

// Sets the column and direction but does not sort, so callers must do that next. Keys are rebuilt
// only for a different column; a flipped direction reuses them.
void ResultTable::use_column(std::string_view column, bool reverse) {
  const int index = column.empty() ? -1 : result_column_index(column);
  if (index != column_) {
    column_ = index;
    keys_.clear();
    if (index >= 0) {
      keys_.reserve(rows_.size());
      for (const ResultRow& row : rows_)
        keys_.push_back(result_sort_key(column, row.cells[static_cast<std::size_t>(index)]));
    }
  }
  reverse_ = index >= 0 && reverse;
}

void ResultTable::sort_whole() {
  // An unstable sort is enough, since two different rows never compare equal.
  std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) { return before(a, b); });
  in_order_ = true;
}

// Checking neighbours is enough, because before() is a strict total order.
bool ResultTable::in_order() const {
  for (std::size_t i = 1; i < order_.size(); ++i)
    if (!before(order_[i - 1], order_[i])) return false;
  return true;
}

}  // namespace kr::scan::window
