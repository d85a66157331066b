// JSON text and files in the program's byte format: key order kept, indentation 2, non-ASCII written as
// it is (files) or every non-ASCII character escaped (request bodies). Files are written through a
// temporary file that then replaces the old one, so a crash never leaves a half-written file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kr::core {

using Json = nlohmann::ordered_json;

// Python json.dumps(value, ensure_ascii=False, indent=2). Floats as Python repr.
// Throws Failure("ValueError", ...) for a value that is not finite.
std::string dump_pretty(const Json& value);
// Python json.dumps(value): separators ", " and ": ", every non-ASCII character escaped (\uXXXX, surrogate
// pairs above the BMP). Throws Failure("ValueError", ...) for a value that is not finite.
std::string dump_ascii(const Json& value);

// Strict parse of UTF-8 JSON text. Throws Failure("JSONDecodeError", ...) on bad JSON and
// Failure("UnicodeDecodeError", ..., reason) on bad UTF-8.
Json parse_json(std::string_view text);

// Whole file as bytes; throws Failure("OSError", ...) when it cannot be read.
std::string read_file_bytes(const std::filesystem::path& path);
// Reads and parses a JSON file; no value when it is missing, unreadable or not valid JSON.
std::optional<Json> read_json_file(const std::filesystem::path& path);

// Writes bytes through a temporary file beside `path` that then replaces it. Throws Failure("OSError", ...).
void write_file_atomic(const std::filesystem::path& path, std::string_view bytes);
// dump_pretty(value) written with write_file_atomic.
void write_json_file(const std::filesystem::path& path, const Json& value);

}  // namespace kr::core
