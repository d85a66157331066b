/*
 * Derives the journal's table rows, totals and summary line from the stored elements, and
 * validates a typed entry. Both jobs are functions of their arguments alone, so the table is
 * computed afresh from the whole list after a change.
 */
#include "journal/journal_table.hpp"

#include "core/calculator_number.hpp"
#include "core/text.hpp"
#include "domain/money.hpp"
#include "journal/journal_file.hpp"

namespace kr::journal {

using core::Decimal;
using core::Json;

namespace {

std::string money(const Decimal& value) {
  return domain::money(value.to_string());
}

std::string text_of(const Json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : core::text_form(*it);
}

// A missing, null or empty "sell" means not sold yet. Other unreadable values do not count as
// open, and journal_table then skips the element.
bool is_open_value(const Json& entry) {
  const auto it = entry.find("sell");
  return it == entry.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty());
}

}  // namespace

JournalTable journal_table(const std::vector<Json>& rows) {
  JournalTable table;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Json& entry = rows[i];
    // The key checks come first because operator[] on a const object requires the key to exist;
    // "sell" is likewise read only when not open.
    if (!entry.is_object() || !entry.contains("qty") || !entry.contains("buy")) continue;
    const auto qty = stored_decimal(entry["qty"]);
    const auto buy = stored_decimal(entry["buy"]);
    std::optional<Decimal> sell;
    const bool open = is_open_value(entry);
    if (!open) sell = stored_decimal(entry["sell"]);
    if (!qty || !buy || (!open && !sell)) continue;

    JournalRow row;
    // The position in `rows`, not in the table: skipped elements leave gaps.
    row.index = i;
    row.cells = {
        text_of(entry, "date"), text_of(entry, "name"), qty->to_string(), money(*buy), "Не продано", "—"};
    if (open) {
      table.invested += *qty * *buy;
      ++table.open_count;
    } else {
      // Bought at 100, sold at 150.5, quantity 2: 50.5 * 2 = 101, kept unrounded in the total.
      const Decimal profit = (*sell - *buy) * *qty;
      table.realised += profit;
      row.cells[4] = money(*sell);
      row.cells[5] = money(profit);
    }
    table.rows.push_back(std::move(row));
  }
  table.summary = "Разница по продажам до комиссии: " + money(table.realised) +
                  "   •   Открытых покупок: " + std::to_string(table.open_count) +
                  "   •   Вложено: " + money(table.invested);
  return table;
}

std::optional<JournalInput> read_journal_form(const JournalForm& form) {
  JournalInput input;
  input.name = core::strip(form.name);
  input.qty = core::calculator_number(form.qty);
  input.buy = core::calculator_number(form.buy);
  const std::string raw_sale = core::strip(form.sell);
  if (!raw_sale.empty()) input.sell = core::calculator_number(raw_sale);
  const Decimal zero;
  // A typed sale price that is not positive rejects the form instead of being stored as an open
  // purchase.
  if (input.name.empty() || input.qty <= zero || input.buy <= zero || (input.sell && *input.sell <= zero))
    return std::nullopt;
  return input;
}

}  // namespace kr::journal
