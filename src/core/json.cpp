/*
 * Writes JSON values as text, parses them back and gives their truth value and plain text form.
 * The three dump functions share one recursive writer and differ only in the Layout they pass,
 * which sets the escaping and the indentation. Parsing runs its own checks for encoding,
 * byte-order mark and nesting before the library sees the text, and turns the library's exceptions
 * into Failure. Numbers with a fraction go through python_float_repr in the shared writer, so
 * their spelling is decided there and not by the library.
 */
#include "core/json.hpp"

#include <cmath>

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
};

// Call only with an indent of 0 or more: a negative product would become a huge count of spaces.
// Indent 2 at depth 3 gives 6 spaces.
void append_newline(std::string& out, const Layout& layout, int depth) {
  out += '\n';
  out.append(static_cast<std::size_t>(layout.indent * depth), ' ');
}

// depth is the level of the value itself: its items go one level deeper and its closing bracket
// returns to depth. When a nested value throws, out already holds part of the text, so callers
// must drop it.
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
    // Kept apart from the signed case so that numbers above the int64 maximum are written
    // correctly.
    case Json::value_t::number_unsigned:
      out += std::to_string(v.get<std::uint64_t>());
      return;
    case Json::value_t::number_float: {
      const double d = v.get<double>();
      // Without this test the text would contain nan or inf, which JSON has no form for.
      if (!std::isfinite(d))
        throw Failure("ValueError",
                      "Out of range float values are not JSON compliant: " + python_float_repr(d));
      out += python_float_repr(d);
      return;
    }
    case Json::value_t::string:
      append_string(out, v.get_ref<const std::string&>(), layout.ascii);
      return;
    case Json::value_t::array: {
      const auto& items = v.get_ref<const Json::array_t&>();
      // Returning early keeps an empty array as "[]" in the indented layout too, with no line
      // break between the brackets.
      if (items.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& item : items) {
        // With indentation a line break follows the comma, so the space is left out to avoid
        // trailing blanks.
        if (!first) out += layout.indent < 0 ? ", " : ",";
        first = false;
        if (layout.indent >= 0) append_newline(out, layout, depth + 1);
        append_value(out, item, layout, depth + 1);
      }
      if (layout.indent >= 0) append_newline(out, layout, depth);
      out += ']';
      return;
    }
    case Json::value_t::object: {
      const auto& members = v.get_ref<const Json::object_t&>();
      if (members.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      // Json is an ordered type, so members come out in the order they were inserted.
      for (const auto& [key, item] : members) {
        if (!first) out += layout.indent < 0 ? ", " : ",";
        first = false;
        if (layout.indent >= 0) append_newline(out, layout, depth + 1);
        append_string(out, key, layout.ascii);
        out += ": ";
        append_value(out, item, layout, depth + 1);
      }
      if (layout.indent >= 0) append_newline(out, layout, depth);
      out += '}';
      return;
    }
    case Json::value_t::binary:
      throw Failure("TypeError", "Object of type bytes is not JSON serializable");
    case Json::value_t::discarded:
      break;
  }
  throw Failure("TypeError", "Object of type discarded is not JSON serializable");
}

}  // namespace

std::string dump_pretty(const Json& value) {
  std::string out;
  append_value(out, value, {Ascii::keep, 2}, 0);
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
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      // Stops the scan early on very deep text; the result is then MAX_JSON_DEPTH + 1, which is
      // what parse_json tests for.
      if (deepest > MAX_JSON_DEPTH) return deepest;
    } else if (c == ']' || c == '}') {
      // Stray closing brackets can take the count below 0. That is not reported here, since
      // judging the syntax is left to the parser.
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

Json parse_json(std::string_view text) {
  if (auto fault = first_utf8_fault(text))
    throw Failure("UnicodeDecodeError", describe_utf8_fault(text, *fault), fault->reason);
  // Python refuses a byte-order mark in JSON text; the library would skip it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    throw Failure("JSONDecodeError",
                  "Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 column 1 (char 0)");
  // Depth 1000 passes and 1001 is refused. It also bounds the recursion of append_value for values
  // that come from here.
  if (nesting_depth(text) > MAX_JSON_DEPTH)
    throw Failure("RecursionError", "maximum recursion depth exceeded while decoding a JSON document");
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    std::string msg = e.what();
    const std::size_t cut = msg.find("] ");
    // Cuts the library's tag, such as "[json.exception.parse_error.101] ", and only when the
    // message starts with it.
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
