#include "scan/window/scan_history.hpp"

#include <vector>

#include "core/failure.hpp"
#include "core/json.hpp"
#include "core/user_file.hpp"
#include "core/utf8.hpp"
#include "domain/money.hpp"

namespace kr::scan::window {
namespace {

// Lines as a text file in universal-newline mode gives them: "\n", "\r\n" and "\r" each end one; a last
// line without a break still counts.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

const core::Json& member(const core::Json& record, const char* key) {
  static const core::Json none;
  if (!record.is_object()) return none;
  const auto it = record.find(key);
  return it == record.end() ? none : *it;
}

// A value as the listing writes it; `missing` when it holds none.
std::string shown(const core::Json& value, const char* missing) {
  return value.is_null() ? missing : core::text_form(value);
}

// The first `count` characters of UTF-8 text.
std::string first_characters(const std::string& text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n)
    pos += core::decode_utf8_step(text, pos).length;
  return text.substr(0, pos);
}

void append_scan(std::string& out, const core::Json& record) {
  std::string time = first_characters(shown(member(record, "time"), ""), 16);
  for (char& c : time)
    if (c == 'T') c = ' ';
  out += time;
  out += " UTC | ";
  out += shown(member(record, "region"), "");
  out += " | проверено ";
  out += shown(member(record, "checked"), "0");
  out += " | сделок ";
  out += shown(member(record, "deals"), "0");
  out += '\n';
  const core::Json& top = member(record, "top");
  if (top.is_array()) {
    for (std::size_t i = 0; i < top.size() && i < SCAN_HISTORY_DEALS; ++i) {
      const core::Json& row = top[i];
      out += "  ";
      out += shown(member(row, "name"), "");
      out += ' ';
      out += core::text_or_empty(member(row, "quality"));
      out += ": ";
      out += domain::money(member(row, "buy"));
      out += " → оценка ";
      out += domain::money(member(row, "profit"));
      out += '\n';
    }
  }
  out += '\n';
}

}  // namespace

std::string scan_history_text(std::string_view text, bool from_start) {
  if (!from_start) {  // the cut first line may start inside a character: it goes before the check
    std::size_t cut = text.find_first_of("\r\n");
    if (cut != std::string_view::npos && text[cut] == '\r' && cut + 1 < text.size() && text[cut + 1] == '\n')
      ++cut;
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  }
  if (core::first_utf8_fault(text)) return SCAN_HISTORY_EMPTY;
  const std::vector<std::string_view> lines = split_lines(text);
  const std::size_t first = lines.size() > SCAN_HISTORY_SCANS ? lines.size() - SCAN_HISTORY_SCANS : 0;
  std::string out;
  bool listed = false;
  for (std::size_t i = lines.size(); i-- > first;) {
    core::Json record;
    try {
      record = core::parse_json(lines[i]);
    } catch (const core::Failure&) {
      return listed ? out : SCAN_HISTORY_EMPTY;
    }
    append_scan(out, record);
    listed = true;
  }
  return out;
}

std::string read_scan_history(const std::filesystem::path& file) {
  // The end of the file is read, four times more each time, until it holds the lines that are listed.
  for (std::size_t count = std::size_t{1} << 20;; count *= 4) {
    const core::FileTail tail = core::read_file_tail(file, count);
    if (tail.status != core::FileRead::Status::read) return SCAN_HISTORY_EMPTY;
    if (tail.whole || split_lines(tail.bytes).size() > SCAN_HISTORY_SCANS + 1 ||
        count >= core::DATA_FILE_BOUND)
      return scan_history_text(tail.bytes, tail.whole);
  }
}

}  // namespace kr::scan::window
