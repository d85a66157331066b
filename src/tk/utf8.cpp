// Conversion between standard UTF-8 and Tcl 8.6's internal modified UTF-8.
#include "tk/utf8.hpp"

#include <cstddef>

#include "core/utf8.hpp"

namespace kr::tk::detail {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

bool is_high_surrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// One unit of text: a character, two surrogate halves that make one character above U+FFFF, or what
// becomes U+FFFD (a malformed part, as long as its maximal ill-formed prefix, or a lone surrogate half).
struct Unit {
  enum class Kind { character, surrogate_pair, replaced } kind = Kind::replaced;
  char32_t code = 0;
  std::size_t length = 1;  // bytes taken
};

// The unit at text[at] (at < size). The overlong NUL C0 80 is a character only when `modified_nul`.
Unit next_unit(std::string_view text, std::size_t at, bool modified_nul) {
  if (modified_nul && text[at] == '\xC0' && at + 1 < text.size() && text[at + 1] == '\x80')
    return {Unit::Kind::character, 0, 2};
  const auto step = [&](std::size_t pos) {
    return core::decode_utf8_step(text, pos, core::Utf8Surrogates::accept);
  };
  const core::Utf8Step first = step(at);
  if (!first.valid) return {Unit::Kind::replaced, 0, first.length};
  const char32_t c = first.code_point;
  if (is_high_surrogate(c) && at + first.length < text.size()) {
    const core::Utf8Step low = step(at + first.length);
    if (low.valid && is_low_surrogate(low.code_point))
      return {Unit::Kind::surrogate_pair, 0x10000 + ((c - 0xD800) << 10) + (low.code_point - 0xDC00),
              first.length + low.length};
  }
  if (is_high_surrogate(c) || is_low_surrogate(c)) return {Unit::Kind::replaced, 0, first.length};
  return {Unit::Kind::character, c, first.length};
}

// A code point as three bytes, surrogate halves included (standard UTF-8 writing would refuse those).
void append_3(std::string& out, char32_t c) {
  out += static_cast<char>(0xE0 | (c >> 12));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

bool same_in_tcl_form(std::string_view utf8) noexcept {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b != 0 && b < 0x80) {
      ++i;
      continue;
    }
    const Unit u = next_unit(utf8, i, false);
    if (u.kind != Unit::Kind::character || u.code == 0 || u.code >= 0x10000) return false;
    i += u.length;
  }
  return true;
}

std::string to_tcl_form(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 2);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b != 0 && b < 0x80) {
      out += utf8[i++];
      continue;
    }
    const Unit u = next_unit(utf8, i, false);
    if (u.kind == Unit::Kind::replaced) {
      out += REPLACEMENT;
    } else if (u.kind == Unit::Kind::surrogate_pair) {
      out.append(utf8.substr(i, u.length));  // already in Tcl's form
    } else if (u.code == 0) {
      out += "\xC0\x80";
    } else if (u.code >= 0x10000) {
      const char32_t v = u.code - 0x10000;
      append_3(out, 0xD800 + (v >> 10));
      append_3(out, 0xDC00 + (v & 0x3FF));
    } else {
      out.append(utf8.substr(i, u.length));
    }
    i += u.length;
  }
  return out;
}

std::string from_tcl_form(std::string_view tcl) {
  std::string out;
  out.reserve(tcl.size());
  for (std::size_t i = 0; i < tcl.size();) {
    const auto b = static_cast<unsigned char>(tcl[i]);
    if (b < 0x80) {
      out += tcl[i++];
      continue;
    }
    const Unit u = next_unit(tcl, i, true);
    if (u.kind == Unit::Kind::replaced) {
      out += REPLACEMENT;
    } else if (u.kind == Unit::Kind::surrogate_pair) {
      core::append_utf8(out, u.code);
    } else if (u.code == 0) {
      out += '\0';
    } else {
      out.append(tcl.substr(i, u.length));  // 4-byte sequences, which Tcl also accepts, included
    }
    i += u.length;
  }
  return out;
}

}  // namespace kr::tk::detail
