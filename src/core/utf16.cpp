/*
 * Transcodes between UTF-8 and 16-bit text through two templates, which the public functions
 * instantiate for char16_t strings and, on Windows, for wchar_t strings as well. Towards UTF-16
 * the code points come from decode_utf8_step; on the way back surrogate pairs are joined here and
 * append_utf8 writes the bytes. Faulty input does not stop a conversion but ends as U+FFFD, so
 * such text does not survive a round trip unchanged.
 */
#include "core/utf16.hpp"

#include "core/utf8.hpp"

namespace kr::core {
namespace {

bool is_high_half(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_half(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Appends the UTF-16 form of `cp` (at most U+10FFFF, never a surrogate) to any 16-bit string.
template <typename String>
void append_utf16(String& out, char32_t cp) {
  using Unit = typename String::value_type;
  if (cp < 0x10000) {
    out += static_cast<Unit>(cp);
    return;
  }
  // U+1F600 leaves 0xF600 here: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
  // give 0xDE00.
  cp -= 0x10000;
  out += static_cast<Unit>(0xD800 + (cp >> 10));
  out += static_cast<Unit>(0xDC00 + (cp & 0x3FF));
}

template <typename String>
String to_utf16(std::string_view text) {
  String out;
  // An upper bound: a step of one to three bytes yields one unit, a step of four yields two.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out += static_cast<typename String::value_type>(byte);
      ++pos;
      continue;
    }
    const Utf8Step step = decode_utf8_step(text, pos);
    append_utf16(out, step.code_point);  // U+FFFD for a fault
    pos += step.length;
  }
  return out;
}

template <typename View>
std::string from_utf16(View text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<char16_t>(text[i]);
    if (unit < 0x80) {
      out += static_cast<char>(unit);
      continue;
    }
    char32_t cp = unit;
    // A high half followed by anything else is not paired, and the unit after it is then read on
    // its own turn.
    if (is_high_half(unit) && i + 1 < text.size() && is_low_half(static_cast<char16_t>(text[i + 1]))) {
      cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
           (static_cast<char16_t>(text[i + 1]) - 0xDC00);
      ++i;
    }
    append_utf8(out, cp);  // a surrogate left on its own becomes U+FFFD
  }
  return out;
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view text) {
  return to_utf16<std::u16string>(text);
}

std::string utf16_to_utf8(std::u16string_view text) {
  return from_utf16(text);
}

#ifdef _WIN32
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Win32 API's wchar_t is a UTF-16 unit");

std::wstring widen(std::string_view text) {
  return to_utf16<std::wstring>(text);
}

std::string narrow(std::wstring_view text) {
  return from_utf16(text);
}

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(widen(text));
}

std::string path_utf8(const std::filesystem::path& path) {
  return narrow(path.native());
}
#else
std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::string(text));
}

std::string path_utf8(const std::filesystem::path& path) {
  return path.native();
}
#endif

}  // namespace kr::core
