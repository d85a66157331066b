// The calculator's item icons without widgets: the two built-in pictures with their crop boxes, the index
// of icon files below the item-database folder and "assets", the size checks done before any decoding,
// and the image library seam (decode and resize RGBA pixels) that the window's icons go through.
//
//   index: {"gdj6" -> ".../stalzone-database-main/icons/gdj6.png", "medkit" -> ".../assets/MedKit.GIF"}
//   built-in: PROTOARTIFACT_ID -> the embedded 99 x 77 PNG, crop (10, 2, 78, 70), then 36 x 36
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kr::calculator {

inline constexpr int ICON_SIZE = 36;
// Pictures with more pixels are not decoded at all (a 16-megapixel icon is damage, not an icon).
inline constexpr std::int64_t MAX_ICON_PIXELS = 4096LL * 4096LL;

struct CropBox {
  int left, top, right, bottom;  // right and bottom exclusive
};

struct BuiltinIcon {
  std::string_view base64_png;
  CropBox box;
};
// The built-in picture of PROTOARTIFACT_ID or LOOT_FILTER_ID; no value for any other id.
std::optional<BuiltinIcon> builtin_icon(std::string_view image_id);

// Lower-cased file name without its final extension -> path. The first file met for a key wins.
using IconIndex = std::unordered_map<std::string, std::filesystem::path>;
// Walks each base in turn, top-down: a folder's ".png" and ".gif" files (any case) before its sub-folders,
// in the order the file system lists them; folders that cannot be listed and bases that are not folders are
// skipped, and symbolic links to folders are not followed.
IconIndex build_icon_index(const std::vector<std::filesystem::path>& bases);
// The key of a file name: "MedKit.PNG" -> "medkit", "a.b.gif" -> "a.b", ".png" -> ".png".
std::string icon_key(std::string_view file_name);

// Width and height from a PNG's or GIF's header; no value for other or cut-short data.
struct PictureDimensions {
  int width = 0, height = 0;
};
std::optional<PictureDimensions> picture_dimensions(std::string_view bytes);
// Both sides at least 1 and at most MAX_ICON_PIXELS pixels.
bool fits_pixel_cap(const PictureDimensions& size);

// Base64 text (line breaks allowed) as bytes; throws std::invalid_argument for anything else.
std::string decode_base64(std::string_view text);

// The toolkit's whole-number shrink factor for a file: max(1, ceil(width / 36)).
int fallback_shrink_factor(int width);

// RGBA pixels, rows top to bottom, 4 bytes a pixel.
struct RgbaPixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};
// The box of a picture; throws std::invalid_argument when it is not inside.
RgbaPixels crop(const RgbaPixels& picture, const CropBox& box);

// The image library as the icons use it: decoding PNG or GIF bytes into RGBA, and resizing RGBA to an exact
// size with a bicubic filter. Each throws on failure; an empty function means the library is not there, and
// the toolkit's own decoding serves instead.
struct ImageLibrary {
  std::function<RgbaPixels(std::string_view bytes)> decode;
  std::function<RgbaPixels(const RgbaPixels& picture, int width, int height)> resize;
  bool available() const { return decode && resize; }
};
// The program's image library.
ImageLibrary image_library();

}  // namespace kr::calculator
