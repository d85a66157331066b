/*
 * Moves the trade journal between its JSON array file and a list of elements, and builds and reads
 * the values inside one entry. Reading never filters elements, so a list that is read and written
 * back keeps those the table cannot show. make_journal_entry stores numbers as decimal text, and
 * stored_decimal is its counterpart that turns them back into exact values.
 */
#include "journal/journal_file.hpp"

#include <ctime>

#include "core/calculator_number.hpp"
#include "core/clock.hpp"
#include "core/json_array_file.hpp"

namespace kr::journal {

using core::Json;
namespace fs = std::filesystem;

JournalRead read_trade_journal(core::UserFile& file) {
  core::JsonArrayRead array = core::read_json_array_file(file);
  JournalRead read;
  read.rows = std::move(array.elements);
  // Both ways of not being an array become one flag; `failure` is passed on separately, since it
  // can accompany damage.
  read.damaged = array.status == core::JsonArrayRead::Status::not_array ||
                 array.status == core::JsonArrayRead::Status::damaged;
  read.failure = std::move(array.failure);
  return read;
}

void write_trade_journal(core::UserFile& file, const std::vector<Json>& rows) {
  core::write_json_array_file(file, rows);
}

bool save_trade_journal(core::UserFile& file, const std::vector<Json>& rows, core::Dialogs& dialogs) {
  return core::save_or_tell(dialogs, "Журнал", "Не удалось сохранить журнал:\n",
                            [&] { write_trade_journal(file, rows); });
}

Json make_journal_entry(const std::string& id, const std::string& date, const std::string& name,
                        const core::Decimal& qty, const core::Decimal& buy,
                        const std::optional<core::Decimal>& sell) {
  Json entry = Json::object();
  entry["id"] = id;
  entry["date"] = date;
  entry["name"] = name;
  entry["qty"] = qty.to_string();
  entry["buy"] = buy.to_string();
  // An explicit null keeps the key present and marks the purchase as open.
  entry["sell"] = sell ? Json(sell->to_string()) : Json(nullptr);
  return entry;
}

std::optional<core::Decimal> stored_decimal(const Json& value) {
  if (!value.is_string() && !(value.is_number() && !value.is_boolean())) return std::nullopt;
  const auto read = core::read_decimal_text(core::text_form(value));
  // Text such as "NaN" can parse as a decimal, so finiteness is checked separately.
  if (!read || !read->is_finite()) return std::nullopt;
  return read;
}

std::string local_date_text() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = core::local_calendar(now).value_or(std::tm{});
  char text[32];
  std::strftime(text, sizeof text, "%d.%m.%Y", &local);
  return text;
}

}  // namespace kr::journal
