#include "core/text.hpp"

#include <unicode/casemap.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "core/utf8.hpp"

namespace kr::core {
namespace {

// Start and end (exclusive) of the text without white space at both ends. Invalid bytes are not space.
std::pair<std::size_t, std::size_t> strip_bounds(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    // An invalid byte counts as content, so it ends the leading white space and strip keeps it.
    const Utf8Step step = decode_utf8_step(text, begin);
    if (!step.valid || !is_space(step.code_point)) break;
    begin += step.length;
  }
  // Scan forward from `begin`, remembering where the last non-space code point ended.
  std::size_t end = begin;
  // For " a b " begin is 1 and end moves to 2, then 4, so the inner space stays. Text of white
  // space alone leaves nothing to scan and begin == end, which is what is_blank tests.
  std::size_t pos = begin;
  while (pos < text.size()) {
    const Utf8Step step = decode_utf8_step(text, pos);
    pos += step.length;
    if (!step.valid || !is_space(step.code_point)) end = pos;
  }
  return {begin, end};
}

icu::UnicodeString to_icu(std::string_view text) {
  // The StringPiece only points into `clean`, which therefore has to live until fromUTF8 has
  // converted it.
  const std::string clean = replace_invalid_utf8(text);
  return icu::UnicodeString::fromUTF8(icu::StringPiece(clean.data(), static_cast<int32_t>(clean.size())));
}

std::string from_icu(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  return !first_utf8_fault(bytes).has_value();
}

std::string replace_invalid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  // U+FFFD takes three bytes, so replacing one byte adds two; the spare room covers four of those
  // before the string has to grow.
  out.reserve(bytes.size() + 8);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const Utf8Step step = decode_utf8_step(bytes, pos);
    if (step.valid)
      out.append(bytes.substr(pos, step.length));
    else
      append_utf8(out, 0xFFFD);
    pos += step.length;
  }
  return out;
}

bool is_space(char32_t cp) {
  // Characters of bidirectional class WS, B or S, or of category Zs (what Python's str.isspace() takes).
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x1F:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // U+200B, the zero width space, lies just past this range and is not white space.
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string strip(std::string_view text) {
  return std::string(strip_view(text));
}

std::string_view strip_view(std::string_view text) {
  const auto [begin, end] = strip_bounds(text);
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) {
  const auto [begin, end] = strip_bounds(text);
  return begin == end;
}

std::string to_lower(std::string_view text) {
  // The root locale keeps the result the same on every machine; under Turkish rules "I" would
  // become a dotless i.
  return from_icu(to_icu(text).toLower(icu::Locale::getRoot()));
}

void to_lower_into(std::string_view text, std::string& out) {
  out.clear();
  // Straight from UTF-8 to UTF-8, without the UTF-16 copies that to_lower makes; the same mapping (the
  // root locale's, "" here). Invalid bytes are first replaced, as there.
  if (!is_valid_utf8(text)) {
    out = to_lower(text);
    return;
  }
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode error = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                            nullptr, error);
  if (U_FAILURE(error)) out = to_lower(text);
}

std::string to_upper(std::string_view text) {
  return from_icu(to_icu(text).toUpper(icu::Locale::getRoot()));
}

std::string casefold(std::string_view text) {
  // Folding goes further than lower case: "ß" becomes "ss", so use it for comparing, not for
  // display.
  return from_icu(to_icu(text).foldCase(U_FOLD_CASE_DEFAULT));
}

std::u32string to_u32(std::string_view text) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is room enough.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Step step = decode_utf8_step(text, pos);
    out += step.code_point;
    pos += step.length;
  }
  return out;
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) append_utf8(out, cp);
  return out;
}

}  // namespace kr::core
