// Unicode text helpers over UTF-8 std::string (ICU underneath). White space is Python's str.isspace()
// notion: Unicode White_Space plus the ASCII separators U+001C..U+001F. Invalid UTF-8 is never passed to
// ICU silently: functions that take text document what they do with it.
#pragma once

#include <string>
#include <string_view>

namespace kr::core {

bool is_valid_utf8(std::string_view bytes);
// Decodes with invalid sequences replaced by U+FFFD (Python's errors="replace").
std::string replace_invalid_utf8(std::string_view bytes);

bool is_space(char32_t cp);
// Python str.strip() with no argument.
std::string strip(std::string_view text);
// The same as a part of `text`.
std::string_view strip_view(std::string_view text);
// True when the text is empty after strip().
bool is_blank(std::string_view text);

// Full case mappings, locale-independent (Python str.lower(), str.upper(), str.casefold()).
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);
std::string casefold(std::string_view text);
// to_lower(text) into `out` (replacing what it held), reusing its memory: for many texts in a row. `text`
// must not lie in `out`.
void to_lower_into(std::string_view text, std::string& out);

// UTF-8 <-> code points. Invalid input bytes become U+FFFD.
std::u32string to_u32(std::string_view text);
std::string to_utf8(std::u32string_view text);

}  // namespace kr::core
