// The trade journal's file trade_journal.json: a JSON array of entries, kept exactly as stored (elements
// that do not read as entries survive every save), written whole through a temporary file. Shows nothing.
//
//   [{"id": "3f2b…", "date": "05.03.2025", "name": "Аптечка", "qty": "2", "buy": "1500.5", "sell": null}]
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/decimal.hpp"
#include "core/dialogs.hpp"
#include "core/json.hpp"

namespace kr::journal {

struct JournalRead {
  std::vector<core::Json> rows;  // the array's elements, unchecked
  // The file is there but does not read as an array (unreadable, not UTF-8, not JSON, another value):
  // keep a copy of it before the first write replaces it.
  bool damaged = false;
};

// Missing, unreadable or not an array: no rows.
JournalRead read_trade_journal(const std::filesystem::path& path);
// The whole list, indent 2, UTF-8 as it is, "[]" when empty. Throws core::Failure("OSError", ...).
void write_trade_journal(const std::filesystem::path& path, const std::vector<core::Json>& rows);

// Writes the list; a failure shows "Журнал" / "Не удалось сохранить журнал:\n<description>" through
// `dialogs` and leaves the file as it was. True when written.
bool save_trade_journal(const std::filesystem::path& path, const std::vector<core::Json>& rows,
                        core::Dialogs& dialogs);
// Keeps a copy of a file about to be replaced unread, as "<name>.damaged" beside it; failures are ignored.
void keep_damaged_copy(const std::filesystem::path& path);

// A new entry: {"id", "date", "name", "qty", "buy", "sell"} in that order; numbers as their decimal text,
// "sell" null when there is no sale.
core::Json make_journal_entry(const std::string& id, const std::string& date, const std::string& name,
                              const core::Decimal& qty, const core::Decimal& buy,
                              const std::optional<core::Decimal>& sell);

// A stored "qty", "buy" or "sell": a text or a number, read as an exact finite decimal. No value for
// anything else (true, a list, "abc", "NaN", "Infinity").
std::optional<core::Decimal> stored_decimal(const core::Json& value);

// Today's local calendar date as "dd.mm.yyyy".
std::string local_date_text();

}  // namespace kr::journal
