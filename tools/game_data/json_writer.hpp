// A tiny appender of indented JSON text for the generator: fast, no tree; the caller keeps the structure
// valid (keys only inside objects, every open closed).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kr::game_data {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& open_object() { return open('{'); }
  JsonWriter& close_object() { return close('}'); }
  JsonWriter& open_array() { return open('['); }
  JsonWriter& close_array() { return close(']'); }
  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view text);
  JsonWriter& number(std::int64_t value);
  JsonWriter& decimal(double value);  // two decimals
  JsonWriter& boolean(bool value);

 private:
  JsonWriter& open(char c);
  JsonWriter& close(char c);
  void before_value();
  void newline();
  void append_string(std::string_view text);
  std::string& out_;
  bool has_members_ = false;  // the open container already holds a value
  bool after_key_ = false;
  int depth_ = 0;
};

// Writes bytes to a file, creating its folder; throws std::runtime_error on failure.
void write_text_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kr::game_data
