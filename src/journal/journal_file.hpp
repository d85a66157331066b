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
#include "core/user_file.hpp"

namespace kr::journal {

struct JournalRead {
  std::vector<core::Json> rows;  // the array's elements, unchecked
  // The file was read but is not a JSON array (not UTF-8, not JSON, another value): a numbered copy is kept
  // (core::UserFile) before the first write replaces it.
  bool damaged = false;
  // Why the file could not be read (or its damaged content not copied): `file` then refuses every write.
  std::optional<std::string> failure;
};

// Missing: no rows. Unreadable or damaged: no rows, as above.
JournalRead read_trade_journal(core::UserFile& file);
// The whole list, indent 2, UTF-8 as it is, "[]" when empty. Throws core::Failure("OSError", ...), also
// for a file whose read failed.
void write_trade_journal(core::UserFile& file, const std::vector<core::Json>& rows);

// Writes the list; a failure shows "Журнал" / "Не удалось сохранить журнал:\n<description>" through
// `dialogs` and leaves the file as it was. True when written.
bool save_trade_journal(core::UserFile& file, const std::vector<core::Json>& rows, core::Dialogs& dialogs);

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
