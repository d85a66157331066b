/*
 * Finds and checks icon data without touching a widget. An image id leads either to an embedded
 * Base64 picture with its crop box or, through the index of icon files, to a path. Bytes from a
 * file are meant to pass picture_dimensions and fits_pixel_cap before a decoder sees them, while
 * embedded text goes through decode_base64 and, once decoded, crop. The functions keep no state
 * between calls; the index belongs to the caller.
 */
#include "calculator/calculator_icons.hpp"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "calculator/calculator_file.hpp"
#include "core/text.hpp"
#include "core/utf16.hpp"
#include "kr_resources_embedded.hpp"

namespace kr::calculator {

namespace fs = std::filesystem;

std::optional<BuiltinIcon> builtin_icon(std::string_view image_id) {
  if (image_id == PROTOARTIFACT_ID)
    return BuiltinIcon{resources::protoartifact_icon_base64(), {10, 2, 78, 70}};
  if (image_id == LOOT_FILTER_ID) return BuiltinIcon{resources::loot_filter_icon_base64(), {5, 10, 77, 78}};
  return std::nullopt;
}

std::string icon_key(std::string_view name) {
  // The final extension, where a name's leading dots never start one.
  const auto first = name.find_first_not_of('.');
  const auto dot = name.rfind('.');
  std::string_view stem = name;
  // The dot must come after the first other character: "..x.gif" has first 2 and dot 3, giving
  // "..x". A name made of dots alone stays whole.
  if (first != std::string_view::npos && dot != std::string_view::npos && dot > first)
    stem = name.substr(0, dot);
  return core::to_lower(core::replace_invalid_utf8(stem));
}

namespace {

bool is_icon_file(const std::string& name) {
  const std::string lower = core::to_lower(core::replace_invalid_utf8(name));
  auto ends = [&](const char* ext) {
    return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ext) == 0;
  };
  return ends(".png") || ends(".gif");
}

void walk(const fs::path& folder, IconIndex& index) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  // Sub-folders are collected and walked after the loop, so that files in this folder claim their
  // keys first.
  std::vector<fs::path> subfolders;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    // A failed step ends this listing, but files already indexed and sub-folders already collected
    // still count.
    if (ec) break;
    const fs::directory_entry& entry = *it;
    std::error_code kind_ec;
    const bool is_dir = entry.is_directory(kind_ec);
    if (is_dir) {
      // is_directory follows links, so a linked folder lands here and is dropped; following it
      // could lead back to a parent and recurse without end.
      if (!entry.is_symlink(kind_ec)) subfolders.push_back(entry.path());
      continue;
    }
    const std::string name = core::path_utf8(entry.path().filename());
    if (!is_icon_file(name)) continue;
    // try_emplace leaves an existing key alone, which is what makes the first file win across
    // folders and bases.
    index.try_emplace(icon_key(name), folder / entry.path().filename());
  }
  for (const auto& sub : subfolders) walk(sub, index);
}

// The caller must make sure that four bytes exist from `at`. The uint8_t casts stop a signed char
// such as 0x89 from spreading its sign into the higher bits.
std::uint32_t big_endian(std::string_view b, std::size_t at) {
  return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

}  // namespace

IconIndex build_icon_index(const std::vector<fs::path>& bases) {
  IconIndex index;
  for (const auto& base : bases) {
    std::error_code ec;
    if (fs::is_directory(base, ec)) walk(base, index);
  }
  return index;
}

std::optional<PictureDimensions> picture_dimensions(std::string_view b) {
  static constexpr std::string_view PNG_MAGIC("\x89PNG\r\n\x1a\n", 8);
  // The 24 bytes are the 8 of the signature, 4 of chunk length, 4 of "IHDR" and 4 each for width
  // and height.
  if (b.size() >= 24 && b.substr(0, 8) == PNG_MAGIC && b.substr(12, 4) == "IHDR") {
    const std::uint32_t w = big_endian(b, 16), h = big_endian(b, 20);
    // Larger values would not fit the int fields.
    if (w > 0x7fffffff || h > 0x7fffffff) return std::nullopt;
    return PictureDimensions{int(w), int(h)};
  }
  if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) {
    // GIF stores the low byte first: bytes 0x2C 0x01 give 44 + 256 = 300.
    const int w = std::uint8_t(b[6]) | (std::uint8_t(b[7]) << 8);
    const int h = std::uint8_t(b[8]) | (std::uint8_t(b[9]) << 8);
    return PictureDimensions{w, h};
  }
  return std::nullopt;
}

// The product is taken in 64 bits because a GIF header can claim 65535 x 65535, which overflows a
// 32-bit int.
bool fits_pixel_cap(const PictureDimensions& size) {
  return size.width >= 1 && size.height >= 1 &&
         static_cast<std::int64_t>(size.width) * size.height <= MAX_ICON_PIXELS;
}

std::string decode_base64(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0, padding = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else if (c == '\n' || c == '\r')
      continue;
    else if (c == '=') {
      ++padding;
      continue;
    } else
      throw std::invalid_argument("not Base64 text");
    // Only more padding or line breaks may follow a "=".
    if (padding) throw std::invalid_argument("Base64 text after its padding");
    bits = (bits << 6) | std::uint32_t(v);
    if (++count == 4) {
      out.push_back(char((bits >> 16) & 0xFF));
      out.push_back(char((bits >> 8) & 0xFF));
      out.push_back(char(bits & 0xFF));
      bits = 0;
      count = 0;
    }
  }
  // One leftover character holds 6 bits, too few for a byte.
  if (count == 1) throw std::invalid_argument("cut-short Base64 text");
  // Two characters hold 12 bits, and the low 4 are dropped: "TQ==" gives 19 * 64 + 16 = 1232, and
  // 1232 >> 4 is 77, the letter M.
  if (count == 2) out.push_back(char((bits >> 4) & 0xFF));
  if (count == 3) {
    out.push_back(char((bits >> 10) & 0xFF));
    out.push_back(char((bits >> 2) & 0xFF));
  }
  return out;
}

int fallback_shrink_factor(int width) {
  // Rounds the division up: width 99 gives 134 / 36 = 3, and 36 gives 71 / 36 = 1. The max covers
  // width 0, where the division gives 0.
  return std::max(1, (width + ICON_SIZE - 1) / ICON_SIZE);
}

RgbaPixels crop(const RgbaPixels& picture, const CropBox& box) {
  // The buffer size is checked with the box, since the row copies below rely on both.
  if (box.left < 0 || box.top < 0 || box.right > picture.width || box.bottom > picture.height ||
      box.left >= box.right || box.top >= box.bottom ||
      picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height) * 4)
    throw std::invalid_argument("the crop box is not inside the picture");
  RgbaPixels out{box.right - box.left, box.bottom - box.top, {}};
  out.pixels.reserve(std::size_t(out.width) * std::size_t(out.height) * 4);
  for (int y = box.top; y < box.bottom; ++y) {
    // With width 99 and box (10, 2, 78, 70), the first row starts at byte (2 * 99 + 10) * 4 = 832
    // and 68 pixels are taken.
    const auto row = picture.pixels.begin() + (std::ptrdiff_t(y) * picture.width + box.left) * 4;
    out.pixels.insert(out.pixels.end(), row, row + std::ptrdiff_t(out.width) * 4);
  }
  return out;
}

}  // namespace kr::calculator
