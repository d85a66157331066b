/*
 * Collects characters four at a time into one 24-bit number and cuts it into three bytes, fewer
 * when the group ends in padding. The lookup table, built at compile time, turns a character into
 * its six bits in one step.
 */
#include "core/base64.hpp"

#include <array>

namespace kr::core {

namespace {

constexpr std::uint8_t NOT_BASE64 = 0xff;

constexpr std::array<std::uint8_t, 256> make_alphabet() {
  std::array<std::uint8_t, 256> value{};
  value.fill(NOT_BASE64);
  constexpr std::string_view LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < LETTERS.size(); ++i)
    value[static_cast<unsigned char>(LETTERS[i])] = std::uint8_t(i);
  return value;
}

constexpr std::array<std::uint8_t, 256> VALUE = make_alphabet();

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int in_group = 0;
  int padding = 0;
  for (unsigned char c : text) {
    if (c == '\n' || c == '\r') continue;
    if (c == '=') {
      if (++padding > 2) return std::nullopt;
      // Padding shifts in six zero bits and counts as a character, so the byte positions below
      // stay the same: "bG8=" yields "l" and "o", and the third byte is not written.
      group <<= 6;
    } else {
      const std::uint8_t v = VALUE[c];
      if (v == NOT_BASE64 || padding > 0) return std::nullopt;
      group = group << 6 | v;
    }
    if (++in_group == 4) {
      out.push_back(std::uint8_t(group >> 16));
      if (padding < 2) out.push_back(std::uint8_t(group >> 8));
      if (padding < 1) out.push_back(std::uint8_t(group));
      group = 0;
      in_group = 0;
      // At 3, another "=" exceeds the limit and a letter meets padding > 0.
      if (padding > 0) padding = 3;  // nothing may follow a padded group
    }
  }
  if (in_group != 0) return std::nullopt;
  return out;
}

}  // namespace kr::core
