// The user's files that hold one JSON array (watchlist.json, trade_journal.json, calculator.json): their
// one reading, which keeps a copy of a content the next save would replace unread, their one writing, and
// the save that tells the user when it fails. A number too large for a double reads as an infinity
// (HugeNumbers::infinite), so it costs at most the record that holds it, never the whole file.
//
//   JsonArrayRead r = read_json_array_file(file);  // [{"id": "x", "max_buy_price": 1e400}] -> loaded
//   save_or_tell(dialogs, "Журнал", "Не удалось сохранить журнал:\n", [&] { write_json_array_file(file,
//   rows); });
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/dialogs.hpp"
#include "core/json.hpp"
#include "core/user_file.hpp"

namespace kr::core {

struct JsonArrayRead {
  enum class Status {
    missing,     // nothing at the path
    loaded,      // an array: `elements` are its elements as stored, unchecked
    not_array,   // valid JSON of another kind: a copy of the file is kept (keep_numbered_copy)
    damaged,     // read, but not UTF-8 or not JSON: a copy of the file is kept
    unreadable,  // read_file failed: `failure` says why, and the file is held
  };
  Status status = Status::missing;
  std::vector<Json> elements;
  // Why the file could not be read; for not_array and damaged, why no copy could be kept (the file is then
  // held as well: it is never replaced while the program runs).
  std::optional<std::string> failure;
};

JsonArrayRead read_json_array_file(UserFile& file);

// The elements as one JSON array (indent 2, UTF-8 as it is, "[]" when empty, an infinity as 1e400) through
// file.write. Throws Failure("OSError", ...), also for a file held since its read.
void write_json_array_file(UserFile& file, const std::vector<Json>& elements);

// Runs `save`; when it throws, shows the error box `title` / `lead` followed by the failure's description
// through `dialogs`, and goes on. True when saved.
bool save_or_tell(Dialogs& dialogs, const std::string& title, const std::string& lead,
                  const std::function<void()>& save);

}  // namespace kr::core
