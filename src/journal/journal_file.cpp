#include "journal/journal_file.hpp"

#include <ctime>
#include <system_error>

#include "core/calculator_number.hpp"
#include "core/clock.hpp"
#include "core/failure.hpp"

namespace kr::journal {

using core::Json;
namespace fs = std::filesystem;

JournalRead read_trade_journal(core::UserFile& file) {
  JournalRead read;
  const core::FileRead bytes = file.read();
  if (bytes.status == core::FileRead::Status::missing) return read;
  if (bytes.status == core::FileRead::Status::failed) {
    read.failure = bytes.failure;
    return read;
  }
  std::optional<Json> value;
  try {
    value = core::parse_json(bytes.bytes);
  } catch (const std::exception&) {
  }
  if (!value || !value->is_array()) {
    read.damaged = true;
    read.failure = file.keep_damaged_copy(bytes.bytes);
    return read;
  }
  for (auto& element : *value) read.rows.push_back(std::move(element));
  return read;
}

void write_trade_journal(core::UserFile& file, const std::vector<Json>& rows) {
  Json array = Json::array();
  for (const auto& row : rows) array.push_back(row);
  file.write(core::dump_pretty(array));
}

bool save_trade_journal(core::UserFile& file, const std::vector<Json>& rows, core::Dialogs& dialogs) {
  try {
    write_trade_journal(file, rows);
    return true;
  } catch (const std::exception& e) {
    dialogs.show_error("Журнал", "Не удалось сохранить журнал:\n" + core::message_of(e));
    return false;
  }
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
  entry["sell"] = sell ? Json(sell->to_string()) : Json(nullptr);
  return entry;
}

std::optional<core::Decimal> stored_decimal(const Json& value) {
  if (!value.is_string() && !(value.is_number() && !value.is_boolean())) return std::nullopt;
  const auto read = core::read_decimal_text(core::text_form(value));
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
