// PNG data to 8-bit RGBA pixels (libpng), for pictures embedded as Base64 text. Decodes only; no widgets.
//
//   RgbaPicture banner = decode_base64_png(resources::zone_banner_base64());  // 2800 x 460
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ui/picture/picture.hpp"

namespace kr::ui {

// Any PNG colour type and depth becomes 8 bits per channel, a picture without transparency gets alpha 255.
// Throws core::Failure("ValueError", ...) for data that is not a complete readable PNG.
RgbaPicture decode_png(std::span<const std::uint8_t> png);
// The same for Base64 text of a PNG file; text that is not Base64 is a ValueError too.
RgbaPicture decode_base64_png(std::string_view base64_png);
// A palette PNG (colour type 3) as its indices and colours, kept that small; no value for any other PNG.
// Throws core::Failure("ValueError", ...) as decode_png does.
std::optional<PalettePicture> decode_palette_png(std::span<const std::uint8_t> png);

}  // namespace kr::ui
