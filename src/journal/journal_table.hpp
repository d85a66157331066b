// What the journal window shows for its list: one table row per element that reads as an entry, with its
// cells, and the summary line; and the check of a new entry typed into the form. Exact decimal
// arithmetic; prices become whole roubles only in their text (money).
//
//   {"qty": "2", "buy": "100", "sell": "150.5"} -> cells {date, name, "2", "100 ₽", "150 ₽", "101 ₽"}
//   summary: "Разница по продажам до комиссии: 101 ₽   •   Открытых покупок: 0   •   Вложено: 0 ₽"
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/decimal.hpp"
#include "core/json.hpp"

namespace kr::journal {

struct JournalRow {
  std::size_t index = 0;             // of the element in the window's list
  std::array<std::string, 6> cells;  // date, name, qty, buy, sell, profit
};

struct JournalTable {
  std::vector<JournalRow> rows;
  core::Decimal realised;  // sum of (sell - buy) x qty of the sold entries
  core::Decimal invested;  // sum of qty x buy of the open entries
  long open_count = 0;
  std::string summary;
};

// Elements that are not objects, lack "qty" or "buy", or hold a value that is not a finite decimal get no
// row and count in no total.
JournalTable journal_table(const std::vector<core::Json>& rows);

// The four form fields as typed.
struct JournalForm {
  std::string name, qty, buy, sell;
};
// The accepted values of a form: the trimmed name, qty and buy above 0, and sell above 0 when one was
// typed (after trimming). No value when the form does not hold an entry.
struct JournalInput {
  std::string name;
  core::Decimal qty, buy;
  std::optional<core::Decimal> sell;
};
std::optional<JournalInput> read_journal_form(const JournalForm& form);

}  // namespace kr::journal
