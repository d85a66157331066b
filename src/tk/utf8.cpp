// Conversion between standard UTF-8 and Tcl 8.6's internal modified UTF-8.
#include "tk/utf8.hpp"

#include <cstddef>

namespace kr::tk::detail {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

struct Decoded {
  char32_t code = 0;
  std::size_t length = 1;  // bytes taken; for a malformed part, its maximal ill-formed prefix
  bool valid = false;
};

bool is_high_surrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Decodes one sequence at text[at] (at < size). Surrogate code points (ED A0..BF ..) are accepted, so a
// caller can pair them; the overlong NUL C0 80 only when `modified_nul`.
Decoded decode(std::string_view text, std::size_t at, bool modified_nul) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  if (modified_nul && lead == 0xC0 && at + 1 < text.size() && byte(at + 1) == 0x80) return {0, 2, true};

  std::size_t follow = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    follow = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    follow = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    follow = 3;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (std::size_t k = 1; k <= follow; ++k) {
    if (at + k >= text.size()) return {0, k, false};
    const unsigned char b = byte(at + k);
    const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
    if (b < lo || b > hi) return {0, k, false};
    code = (code << 6) | (b & 0x3F);
  }
  return {code, follow + 1, true};
}

void append_3(std::string& out, char32_t c) {
  out += static_cast<char>(0xE0 | (c >> 12));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
}

void append_4(std::string& out, char32_t c) {
  out += static_cast<char>(0xF0 | (c >> 18));
  out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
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
    if (b == 0) return false;
    const Decoded d = decode(utf8, i, false);
    if (!d.valid || d.code >= 0x10000 || is_high_surrogate(d.code) || is_low_surrogate(d.code)) return false;
    i += d.length;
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
    if (b == 0) {
      out += "\xC0\x80";
      ++i;
      continue;
    }
    const Decoded d = decode(utf8, i, false);
    if (!d.valid) {
      out += replacement;
    } else if (d.code >= 0x10000) {
      const char32_t v = d.code - 0x10000;
      append_3(out, 0xD800 + (v >> 10));
      append_3(out, 0xDC00 + (v & 0x3FF));
    } else if (is_high_surrogate(d.code)) {
      const std::size_t next = i + d.length;
      const Decoded pair = next < utf8.size() ? decode(utf8, next, false) : Decoded{};
      if (pair.valid && is_low_surrogate(pair.code)) {
        out.append(utf8.substr(i, d.length + pair.length));
        i = next + pair.length;
        continue;
      }
      out += replacement;
    } else if (is_low_surrogate(d.code)) {
      out += replacement;
    } else {
      out.append(utf8.substr(i, d.length));
    }
    i += d.length;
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
    const Decoded d = decode(tcl, i, true);
    if (!d.valid) {
      out += replacement;
    } else if (d.code == 0) {
      out += '\0';
    } else if (is_high_surrogate(d.code)) {
      const std::size_t next = i + d.length;
      const Decoded pair = next < tcl.size() ? decode(tcl, next, true) : Decoded{};
      if (pair.valid && is_low_surrogate(pair.code)) {
        append_4(out, 0x10000 + ((d.code - 0xD800) << 10) + (pair.code - 0xDC00));
        i = next + pair.length;
        continue;
      }
      out += replacement;
    } else if (is_low_surrogate(d.code)) {
      out += replacement;
    } else {
      out.append(tcl.substr(i, d.length));
    }
    i += d.length;
  }
  return out;
}

}  // namespace kr::tk::detail
