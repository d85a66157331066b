// Writes kr_make_art's pictures as PNG files with libpng: RGBA as it is, or reduced to a palette of at most
// 256 colours (median cut, Floyd-Steinberg dithering) for the large banner.
#pragma once

#include <filesystem>
#include <vector>

#include "art.hpp"

namespace kr::art {

enum class PngKind { rgba, palette };

// Throws std::runtime_error when the file cannot be written.
void write_png(const Picture& pic, const std::filesystem::path& path, PngKind kind);

// A Windows icon file (.ico) holding the RGBA pictures (square, 16 to 256 pixels): the 256-pixel one as PNG,
// the others as 32-bit bitmaps with their transparency mask, which every reader of icons takes.
void write_ico(const std::vector<Picture>& pictures, const std::filesystem::path& path);

}  // namespace kr::art
