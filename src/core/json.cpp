#include "core/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <vector>

#include "core/failure.hpp"
#include "core/numbers.hpp"
#include "core/user_file.hpp"
#include "core/utf8.hpp"

namespace kr::core {
namespace {

enum class Ascii { keep, escape };

void append_hex4(std::string& out, unsigned v) {
  static const char hex[] = "0123456789abcdef";
  out += "\\u";
  out += hex[(v >> 12) & 0xF];
  out += hex[(v >> 8) & 0xF];
  out += hex[(v >> 4) & 0xF];
  out += hex[v & 0xF];
}

// A JSON string as Python writes it. Invalid UTF-8 (never produced by parse_json) is written as U+FFFD.
void append_string(std::string& out, const std::string& s, Ascii ascii) {
  out += '"';
  std::size_t pos = 0;
  while (pos < s.size()) {
    const auto c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        default:
          // DEL is ASCII, but Python's escaped form leaves only the characters from space to "~"
          // bare, so it is escaped in that mode and written as it is in the other.
          if (c < 0x20 || (c == 0x7F && ascii == Ascii::escape))
            append_hex4(out, c);
          else
            out += static_cast<char>(c);
      }
      ++pos;
      continue;
    }
    const Utf8Step step = decode_utf8_step(s, pos);
    if (ascii == Ascii::escape) {
      const char32_t cp = step.code_point;
      if (cp >= 0x10000) {
        const char32_t v = cp - 0x10000;
        append_hex4(out, 0xD800 + (v >> 10));
        append_hex4(out, 0xDC00 + (v & 0x3FF));
      } else {
        append_hex4(out, cp);
      }
    } else if (step.valid) {
      out.append(s, pos, step.length);
    } else {
      append_utf8(out, 0xFFFD);
    }
    pos += step.length;
  }
  out += '"';
}

struct Layout {
  Ascii ascii;
  int indent;  // < 0: one line with ", " and ": "
  HugeNumbers huge = HugeNumbers::refused;
};

// Call only with an indent of 0 or more: a negative product would become a huge count of spaces.
// Indent 2 at depth 3 gives 6 spaces.
void append_newline(std::string& out, const Layout& layout, int depth) {
  out += '\n';
  out.append(static_cast<std::size_t>(layout.indent * depth), ' ');
}

// The members of an array or object at `depth` between `open` and `close`: "[]" or "{}" when there are
// none, else separated by commas and, when indented, one a line. `append_member` writes one member.
template <typename Members, typename AppendMember>
void append_members(std::string& out, const Members& members, char open, char close, const Layout& layout,
                    int depth, AppendMember append_member) {
  out += open;
  bool first = true;
  for (const auto& member : members) {
    if (!first) out += layout.indent < 0 ? ", " : ",";
    first = false;
    if (layout.indent >= 0) append_newline(out, layout, depth + 1);
    append_member(member);
  }
  if (!members.empty() && layout.indent >= 0) append_newline(out, layout, depth);
  out += close;
}

void append_value(std::string& out, const Json& v, const Layout& layout, int depth) {
  switch (v.type()) {
    case Json::value_t::null:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      out += std::to_string(v.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      out += std::to_string(v.get<std::uint64_t>());
      return;
    case Json::value_t::number_float: {
      const double d = v.get<double>();
      if (std::isinf(d) && layout.huge == HugeNumbers::infinite) {
        out += d < 0 ? "-1e400" : "1e400";
        return;
      }
      if (!std::isfinite(d))
        throw Failure("ValueError",
                      "Out of range float values are not JSON compliant: " + python_float_repr(d));
      out += python_float_repr(d);
      return;
    }
    case Json::value_t::string:
      append_string(out, v.get_ref<const std::string&>(), layout.ascii);
      return;
    case Json::value_t::array:
      append_members(out, v.get_ref<const Json::array_t&>(), '[', ']', layout, depth,
                     [&](const Json& item) { append_value(out, item, layout, depth + 1); });
      return;
    case Json::value_t::object:
      append_members(out, v.get_ref<const Json::object_t&>(), '{', '}', layout, depth,
                     [&](const auto& member) {
                       append_string(out, member.first, layout.ascii);
                       out += ": ";
                       append_value(out, member.second, layout, depth + 1);
                     });
      return;
    case Json::value_t::binary:
      throw Failure("TypeError", "Object of type bytes is not JSON serializable");
    case Json::value_t::discarded:
      break;
  }
  throw Failure("TypeError", "Object of type discarded is not JSON serializable");
}

bool is_number_byte(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// JSON's number grammar, the whole token: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view t) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i > start;
  };
  if (i < t.size() && t[i] == '-') ++i;
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// A number token too large for a double: the sign of the infinity it stands for, else 0. (A token too
// small for one reads as zero or a subnormal, as the library reads it.)
int overflow_sign(std::string_view token) {
  double value = 0;
  const std::from_chars_result read = std::from_chars(token.data(), token.data() + token.size(), value);
  if (read.ec != std::errc::result_out_of_range) return std::isinf(value) ? (value < 0 ? -1 : 1) : 0;
  // Out of range either way: too large when the first non-zero digit, shifted by the exponent, stands
  // left of the point (the value is 1 or more).
  std::size_t i = token.front() == '-' ? 1 : 0;
  std::int64_t int_digits = 0;  // of the whole part, from its first non-zero digit
  std::int64_t frac_zeros = 0;  // of the fraction, before its first non-zero digit
  bool nonzero = false;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    if (token[i] != '0') nonzero = true;
    if (nonzero) ++int_digits;
  }
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
      if (token[i] != '0') nonzero = true;
      if (!nonzero) ++frac_zeros;
    }
  }
  std::int64_t exponent = 0;
  bool exponent_negative = false;
  if (i < token.size()) {  // e or E
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) exponent_negative = token[i++] == '-';
    for (; i < token.size(); ++i)
      if (exponent < 1000000) exponent = exponent * 10 + (token[i] - '0');
  }
  if (!nonzero) return 0;
  const std::int64_t place = int_digits > 0 ? int_digits - 1 : -(frac_zeros + 1);
  if (place + (exponent_negative ? -exponent : exponent) < 0) return 0;
  return token.front() == '-' ? -1 : 1;
}

// For a scan of JSON text byte by byte: true when `c`, the byte at `i`, is inside a string or opens or
// closes one, keeping `in_string` up to date and stepping `i` over the byte an escape takes.
bool string_byte(char c, std::size_t& i, bool& in_string) {
  if (in_string) {
    if (c == '\\')
      ++i;
    else if (c == '"')
      in_string = false;
    return true;
  }
  if (c == '"') in_string = true;
  return c == '"';
}

// The number tokens of `text` outside strings in their order, with the sign of the infinity each one too
// large for a double stands for (0 for the others); `zeroed` is the text with those tokens read as 0.
// Returns false when there is none, leaving `zeroed` empty.
bool find_huge_numbers(std::string_view text, std::vector<int>& signs, std::string& zeroed) {
  bool any = false;
  bool in_string = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (string_byte(c, i, in_string)) continue;
    if (c != '-' && (c < '0' || c > '9')) continue;
    std::size_t end = i;
    while (end < text.size() && is_number_byte(text[end])) ++end;
    const std::string_view token = text.substr(i, end - i);
    const int sign = is_json_number(token) ? overflow_sign(token) : 0;
    signs.push_back(sign);
    if (sign != 0) {
      zeroed.append(text.substr(copied, i - copied));
      zeroed += '0';
      copied = end;
      any = true;
    }
    i = end - 1;
  }
  if (!any) return false;
  zeroed.append(text.substr(copied));
  return true;
}

// Builds the document as the library's own parser does, putting an infinity in place of each number that
// find_huge_numbers marked (the events come in the text's order).
class HugeNumberReader {
 public:
  HugeNumberReader(Json& root, const std::vector<int>& signs) : root_(root), signs_(signs) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool value) { return put(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return number(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return number(Json(value)); }
  bool number_float(Json::number_float_t value, const std::string&) { return number(Json(value)); }
  bool string(std::string& value) { return put(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }
  bool start_object(std::size_t) {
    open(Json::object());
    return true;
  }
  bool key(std::string& name) {
    member_ = &(*stack_.back())[name];
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    open(Json::array());
    return true;
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  bool number(Json value) {
    const int sign = next_ < signs_.size() ? signs_[next_] : 0;
    ++next_;
    if (sign != 0) value = Json(sign * std::numeric_limits<double>::infinity());
    return put(std::move(value));
  }
  Json* place(Json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    if (stack_.back()->is_array()) {
      stack_.back()->push_back(std::move(value));
      return &stack_.back()->back();
    }
    *member_ = std::move(value);
    return member_;
  }
  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  void open(Json value) { stack_.push_back(place(std::move(value))); }

  Json& root_;
  const std::vector<int>& signs_;
  std::size_t next_ = 0;
  std::vector<Json*> stack_;
  Json* member_ = nullptr;
};

}  // namespace

std::string dump_pretty(const Json& value, HugeNumbers huge) {
  std::string out;
  append_value(out, value, {Ascii::keep, 2, huge}, 0);
  return out;
}

std::string dump_ascii(const Json& value) {
  std::string out;
  append_value(out, value, {Ascii::escape, -1}, 0);
  return out;
}

std::string dump_line(const Json& value) {
  std::string out;
  append_value(out, value, {Ascii::keep, -1}, 0);
  return out;
}

int nesting_depth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (string_byte(c, i, in_string)) continue;
    if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      if (deepest > MAX_JSON_DEPTH) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

bool is_truthy(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
      // -0.0 counts as false, while NaN differs from 0.0 and so counts as true, as in Python.
      return value.get<double>() != 0.0;
    case Json::value_t::string:
      return !value.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
      return !value.empty();
    default:  // null (and the library's binary and discarded values, which parse_json never gives)
      return false;
  }
}

std::string text_form(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      // A number that is not finite gives "nan" or "inf" here, but inside an array or object it
      // makes dump_ascii throw.
      return python_float_repr(value.get<double>());
    case Json::value_t::boolean:
      return value.get<bool>() ? "True" : "False";
    case Json::value_t::null:
      return "None";
    default:
      return dump_ascii(value);
  }
}

std::string text_or_empty(const Json& value) {
  if (!is_truthy(value)) return {};
  // Text returns before the dump, which would put it in quotes and escape it.
  if (value.is_string()) return value.get<std::string>();
  // This is the library's writer, so floats take its format and not that of python_float_repr. The
  // replace handler writes U+FFFD for invalid UTF-8 where the default one would throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json parse_json(std::string_view text, HugeNumbers huge) {
  if (auto fault = first_utf8_fault(text))
    throw Failure("UnicodeDecodeError", describe_utf8_fault(text, *fault), fault->reason);
  // Python refuses a byte-order mark in JSON text; the library would skip it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    throw Failure("JSONDecodeError",
                  "Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 column 1 (char 0)");
  if (nesting_depth(text) > MAX_JSON_DEPTH)
    throw Failure("RecursionError", "maximum recursion depth exceeded while decoding a JSON document");
  try {
    std::vector<int> signs;
    std::string zeroed;
    if (huge == HugeNumbers::infinite && find_huge_numbers(text, signs, zeroed)) {
      Json root;
      HugeNumberReader reader(root, signs);
      if (Json::sax_parse(zeroed, &reader)) return root;
      // Bad JSON elsewhere too: the library's own account of the text as it is.
    }
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    std::string msg = e.what();
    const std::size_t cut = msg.find("] ");
    if (msg.rfind("[json.exception.", 0) == 0 && cut != std::string::npos) msg.erase(0, cut + 2);
    throw Failure("JSONDecodeError", msg);
  } catch (const Json::exception& e) {
    throw Failure("JSONDecodeError", e.what());
  }
}

void write_json_file(const std::filesystem::path& path, const Json& value) {
  // The text is complete before the write starts, so a value that cannot be dumped throws without
  // touching the file.
  write_file_atomic(path, dump_pretty(value));
}

}  // namespace kr::core
