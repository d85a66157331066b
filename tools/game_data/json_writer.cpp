/*
 * Appends JSON text straight to the caller's string, with no tree behind it. Three small fields
 * track the position: nesting depth, whether a comma is due, and whether a key was just written.
 * Keys and values both pass through before_value, which places the comma and line break. A
 * separate function puts finished bytes on disk.
 */
#include "game_data/json_writer.hpp"

#include <charconv>
#include <fstream>
#include <stdexcept>

#include "core/utf16.hpp"

namespace kr::game_data {

void JsonWriter::newline() {
  out_ += '\n';
  out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
}

void JsonWriter::before_value() {
  // The key already placed the comma and line break, so its value stays on the same line.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_members_) out_ += ',';
  if (depth_ > 0) newline();
}

JsonWriter& JsonWriter::open(char c) {
  before_value();
  out_ += c;
  ++depth_;
  has_members_ = false;
  return *this;
}

JsonWriter& JsonWriter::close(char c) {
  // Depth drops first so the bracket lines up with the line that opened it. An empty container
  // skips the line break and stays "{}".
  --depth_;
  if (has_members_) newline();
  out_ += c;
  // One flag serves all levels: the container just closed is itself a value of its parent, so the
  // parent now has a member.
  has_members_ = true;
  return *this;
}

void JsonWriter::append_string(std::string_view text) {
  out_ += '"';
  for (char c : text) {
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        out_ += c;
    }
  }
  out_ += '"';
}

JsonWriter& JsonWriter::key(std::string_view name) {
  before_value();
  append_string(name);
  out_ += ": ";
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  before_value();
  append_string(text);
  has_members_ = true;
  return *this;
}

JsonWriter& JsonWriter::number(std::int64_t value) {
  before_value();
  char buf[32];
  // A 64-bit integer needs at most 20 characters with its sign. to_chars adds no terminator, so
  // ptr marks the end.
  out_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
  has_members_ = true;
  return *this;
}

JsonWriter& JsonWriter::decimal(double value) {
  before_value();
  char buf[64];
  out_.append(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2).ptr);
  has_members_ = true;
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
  has_members_ = true;
  return *this;
}

void write_text_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  // std::ofstream opens a path by its own name type (UTF-16 on Windows), so any folder name works.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("cannot write " + core::path_utf8(path));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The buffered tail reaches the disk only at close, which can fail too (a full disk).
  file.close();
  if (!file) throw std::runtime_error("cannot write " + core::path_utf8(path));
}

}  // namespace kr::game_data
