// JSON text in the program's byte format: key order kept, indentation 2, non-ASCII written as it is
// (files) or every non-ASCII character escaped (request bodies). Also the Python-style truth and text form
// of a parsed value, which many readers of stored files share. Files themselves are read and written by
// core/user_file.hpp.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kr::core {

using Json = nlohmann::ordered_json;

// What becomes of a number too large for a double. Answers of a server are refused as a whole, as bad JSON.
// The user's own files read it as an infinity of its sign, so that one such number leaves the rest of the
// file readable, and write that infinity back as 1e400 (-1e400), which reads the same way again.
enum class HugeNumbers { refused, infinite };

// Python json.dumps(value, ensure_ascii=False, indent=2). Floats as Python repr.
// Throws Failure("ValueError", ...) for a value that is not finite (only for NaN with HugeNumbers::infinite).
std::string dump_pretty(const Json& value, HugeNumbers huge = HugeNumbers::refused);
// Python json.dumps(value): separators ", " and ": ", every non-ASCII character escaped (\uXXXX, surrogate
// pairs above the BMP). Throws Failure("ValueError", ...) for a value that is not finite.
std::string dump_ascii(const Json& value);

// Python json.dumps(value, ensure_ascii=False): one line, separators ", " and ": ", non-ASCII written as it
// is. Throws Failure("ValueError", ...) for a value that is not finite.
std::string dump_line(const Json& value);

// Deepest nesting of arrays and objects that parse_json accepts.
inline constexpr int MAX_JSON_DEPTH = 1000;

// Strict parse of UTF-8 JSON text. Throws Failure("JSONDecodeError", ...) on bad JSON (a number too large
// for a double included, unless `huge` reads it as an infinity), Failure("UnicodeDecodeError", ..., reason)
// on bad UTF-8 and Failure("RecursionError", ...) for a document nested deeper than MAX_JSON_DEPTH.
Json parse_json(std::string_view text, HugeNumbers huge = HugeNumbers::refused);

// Deepest nesting of brackets outside strings ("[{}]" -> 2); a guard, not a validator. Counting stops
// once the depth passes MAX_JSON_DEPTH, so anything deeper gives MAX_JSON_DEPTH + 1.
int nesting_depth(std::string_view text);

// Python's bool() of a parsed value: null, false, 0, 0.0, "", [] and {} are false, everything else true.
bool is_truthy(const Json& value);

// Python's str() of a parsed scalar: text unchanged, whole numbers in decimal digits, other numbers as
// Python's repr ("1.5", "1e+20"), True / False / None. Arrays and objects as their dump_ascii text: the
// list ["a", 1] gives the text ["a", 1] (Python's str() would give ['a', 1]).
std::string text_form(const Json& value);

// "" for a false value (is_truthy), text as it is, anything else as its compact JSON text with non-ASCII
// as it is: true -> "true", ["ж", 1] -> ["ж",1] (unlike text_form).
std::string text_or_empty(const Json& value);

// dump_pretty(value) written with write_file_atomic (core/user_file.hpp). Throws Failure.
void write_json_file(const std::filesystem::path& path, const Json& value);

}  // namespace kr::core
