// The sales table's rows: one SaleRow per sale that passes the period, quality and upgrade filters, its
// price per unit from the first present price key, the cell texts, the statistics line and the sort keys
// and order of the column headings. Pure, any thread; the window fills the widgets from it.
//
//   {"price": "1 500", "amount": 2.5, "time": "2025-03-14T18:05:09Z"}
//     -> SaleRow{"2025-03-14 18:05:09", "—", none, 600, 2, 1500}
//     -> cells {"2025-03-14 18:05:09", "—", "—", "600 ₽", "2", "1 500 ₽"}
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.hpp"

namespace kr::history {

// One row: date, quality, upgrade, unit, amount, total (the column keys).
struct SaleRow {
  std::string date;                     // sale_datetime: "—" without a time
  std::string quality;                  // quality name, the number's digits without a name, "—" without
  std::optional<std::int64_t> upgrade;  // none without an artefact signature
  double unit = 0;                      // total / amount (unrounded amount), above 0
  double amount = 0;                    // whole: the amount cut toward zero
  double total = 0;                     // price of the whole sale, above 0
  bool operator==(const SaleRow&) const = default;
};

inline constexpr const char* ALL = "Все";  // the quality and upgrade boxes' "no filter"
inline constexpr const char* ALL_TIME = "Всё время";

struct Period {
  std::string_view label;
  int days;  // 0: no cut
};
inline constexpr std::array<Period, 5> PERIODS = {
    {{"24 часа", 1}, {"3 дня", 3}, {"7 дней", 7}, {"30 дней", 30}, {ALL_TIME, 0}}};

// The choices of the quality box ("Все" and the six names) and of the upgrade box ("Все", "+0" .. "+15").
std::vector<std::string> quality_choices();
std::vector<std::string> upgrade_choices();

struct SaleFilters {
  std::string quality = ALL;
  std::string upgrade = ALL;
  std::string period = ALL_TIME;
};

// The price of a whole sale: the first of `price`, `buyoutPrice`, `finalPrice` that is present and not
// empty (null, false, 0, "", [] and {} are empty), read with to_number; that value is taken even when it
// reads as nothing. None also when it is not finite ("nan", "inf" are no prices).
std::optional<double> sale_price(const core::Json& sale);
// The amount that divides the price: to_number of `amount`; 1 when missing, unreadable, 0 or not finite.
double sale_amount(const core::Json& sale);

// The rows of `raw` (a JSON list) in its order, through the filters; `now` is the current Unix time.
std::vector<SaleRow> render_rows(const core::Json& raw, const SaleFilters& filters, double now);

// The statistics line for rows that are not empty:
// "<name>  •  Продаж: 4  •  Медиана: 250 ₽  •  Средняя: 400 ₽  •  Мин: 100 ₽  •  Макс: 1 000 ₽".
std::string statistics_text(const std::string& item_name, const std::vector<SaleRow>& rows);

// money() of a finite value, "—" for one that is not.
std::string price_text(double value);

// The table's columns in order.
struct Column {
  std::string_view key;
  std::string_view heading;
  int width;
};
inline constexpr std::array<Column, 6> COLUMNS = {{{"date", "Дата / время", 190},
                                                   {"quality", "Качество", 150},
                                                   {"upgrade", "Заточка", 90},
                                                   {"unit", "Цена за 1 шт.", 170},
                                                   {"amount", "Кол-во", 100},
                                                   {"total", "Общая сумма", 180}}};

// The six cell texts of a row, in column order.
std::array<std::string, 6> cell_texts(const SaleRow& row);

// A row's sort key for a column: the date text, or a number (quality 0..5 by name else -1, the upgrade
// else -1, unit, amount, total). An unknown column sorts by date.
using SortValue = std::variant<double, std::string_view>;
SortValue sort_value(const SaleRow& row, std::string_view column);

// Positions of `rows` sorted by `column`, descending when `reverse`; stable in both directions.
std::vector<std::size_t> sorted_order(const std::vector<SaleRow>& rows, std::string_view column,
                                      bool reverse);

// The direction a heading click starts with: descending, but ascending for "quality".
bool first_direction_reverse(std::string_view column);

// The heading text of `column` with " ▼" (descending) or " ▲" (ascending) when it is the sorted one.
std::string heading_text(const Column& column, std::string_view sort_col, bool sort_reverse);

}  // namespace kr::history
