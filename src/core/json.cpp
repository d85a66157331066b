#include "core/json.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <random>

#include "core/failure.hpp"
#include "core/numbers.hpp"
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

void append_newline(std::string& out, const Layout& layout, int depth) {
  out += '\n';
  out.append(static_cast<std::size_t>(layout.indent * depth), ' ');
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
      if (items.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& item : items) {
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

std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

// Closes a file descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string random_suffix() {
  thread_local std::mt19937_64 gen{std::random_device{}()};
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
  return buf;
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
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json parse_json(std::string_view text) {
  if (auto fault = first_utf8_fault(text))
    throw Failure("UnicodeDecodeError", describe_utf8_fault(text, *fault), fault->reason);
  // Python refuses a byte-order mark in JSON text; the library would skip it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    throw Failure("JSONDecodeError",
                  "Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 column 1 (char 0)");
  if (nesting_depth(text) > MAX_JSON_DEPTH)
    throw Failure("RecursionError", "maximum recursion depth exceeded while decoding a JSON document");
  try {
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

std::string read_file_bytes(const std::filesystem::path& path) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) throw os_error(errno, quoted(path));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) throw os_error(errno, quoted(path));
  if (S_ISDIR(st.st_mode)) throw os_error(EISDIR, quoted(path));
  std::string bytes;
  if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw os_error(errno, quoted(path));
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::optional<Json> read_json_file(const std::filesystem::path& path) {
  try {
    return parse_json(read_file_bytes(path));
  } catch (const Failure&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

void write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string base = path.filename().string();

  // Keep the permissions of the file being replaced.
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

  std::filesystem::path temp;
  Fd f;
  for (int attempt = 0; attempt < 100 && f.fd < 0; ++attempt) {
    temp = dir / ("." + base + ".tmp-" + random_suffix());
    f.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f.fd < 0 && errno != EEXIST) throw os_error(errno, quoted(path));
  }
  if (f.fd < 0) throw os_error(EEXIST, quoted(path));

  // Removes the temporary file; `err` is taken before anything here can change errno.
  auto fail = [&](int err) {
    if (f.fd >= 0) ::close(f.release());
    ::unlink(temp.c_str());
    return os_error(err, quoted(path));
  };
  if (replacing && ::fchmod(f.fd, old.st_mode & 07777) != 0) throw fail(errno);
  if (!write_all(f.fd, bytes)) throw fail(errno);
  if (::fsync(f.fd) != 0) throw fail(errno);
  if (::close(f.release()) != 0) throw fail(errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) throw fail(errno);
  // Make the rename itself durable; a failure here no longer affects the file's content.
  Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) ::fsync(d.fd);
}

void write_json_file(const std::filesystem::path& path, const Json& value) {
  write_file_atomic(path, dump_pretty(value));
}

}  // namespace kr::core
