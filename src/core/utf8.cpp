/*
 * Decodes and encodes UTF-8 one code point at a time. All validation sits in decode_utf8_step;
 * first_utf8_fault walks a text with it, advancing by the length of each step until one is
 * invalid, and describe_utf8_fault words that fault from the same bytes. No state is kept between
 * calls, so the caller carries the position.
 */
#include "core/utf8.hpp"

#include <cstdio>

namespace kr::core {
namespace {

bool in(unsigned char c, unsigned lo, unsigned hi) {
  return c >= lo && c <= hi;
}

}  // namespace

Utf8Step decode_utf8_step(std::string_view bytes, std::size_t pos) {
  return decode_utf8_step(bytes, pos, Utf8Surrogates::refuse);
}

// The first byte is read without a bounds check, so `pos` must be below bytes.size().
Utf8Step decode_utf8_step(std::string_view bytes, std::size_t pos, Utf8Surrogates surrogates) {
  const auto b0 = static_cast<unsigned char>(bytes[pos]);
  if (b0 < 0x80) return {b0, 1, true, nullptr};

  std::size_t need = 0;
  unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  char32_t cp = 0;
  // C0 and C1 fall through to the invalid start bytes, since they could only spell values below
  // 0x80, which take one byte.
  if (in(b0, 0xC2, 0xDF)) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (in(b0, 0xE0, 0xEF)) {
    need = 2;
    cp = b0 & 0x0F;
    // E0 with a second byte below A0 would spell a value under U+0800, which has a shorter form;
    // F0 below 90 is the same case for U+10000.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED && surrogates == Utf8Surrogates::refuse) hi = 0x9F;
  } else if (in(b0, 0xF0, 0xF4)) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return {0xFFFD, 1, false, "invalid start byte"};
  }

  std::size_t len = 1;
  for (std::size_t i = 0; i < need; ++i) {
    if (pos + len >= bytes.size()) return {0xFFFD, len, false, "unexpected end of data"};
    const auto b = static_cast<unsigned char>(bytes[pos + len]);
    const bool ok = i == 0 ? in(b, lo, hi) : in(b, 0x80, 0xBF);
    // The offending byte is not counted, so the next step starts on it: E2 82 41 gives a fault of
    // two bytes, then the letter A.
    if (!ok) return {0xFFFD, len, false, "invalid continuation byte"};
    cp = (cp << 6) | (b & 0x3F);
    ++len;
  }
  return {cp, len, true, nullptr};
}

std::optional<Utf8Fault> first_utf8_fault(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Fast path for ASCII runs.
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Utf8Step step = decode_utf8_step(bytes, pos);
    if (!step.valid) return Utf8Fault{pos, step.length, step.reason};
    pos += step.length;
  }
  return std::nullopt;
}

std::string describe_utf8_fault(std::string_view bytes, const Utf8Fault& fault) {
  char buf[160];
  // A longer fault is shown as an inclusive range, so start 0 with length 2 reads 0-1.
  if (fault.length <= 1) {
    std::snprintf(buf, sizeof buf, "'utf-8' codec can't decode byte 0x%02x in position %zu: ",
                  static_cast<unsigned char>(bytes[fault.start]), fault.start);
  } else {
    std::snprintf(buf, sizeof buf, "'utf-8' codec can't decode bytes in position %zu-%zu: ", fault.start,
                  fault.start + fault.length - 1);
  }
  return buf + fault.reason;
}

void append_utf8(std::string& out, char32_t cp) {
  // Replaced before the length is chosen, so a bad value takes the three-byte branch as EF BF BD.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace kr::core
